// An escaped lead byte at the end of the text gives that one byte: the String holds only
// the bytes there are, and reading it character by character stops at its end.
function main() {
  var s = decodeURIComponent("a%E3");
  show("length", s.length);
  show("last character", encodeURIComponent(s[1]));
  show("past the end", s[2]);
  show("encoded again", encodeURIComponent(s));
  var t = decodeURIComponent("%E6%97");
  show("two of three bytes", t.length);
  show("their one character", encodeURIComponent(t[0]));
  var u = decodeURI("%F0x");
  show("lead byte then ASCII", u.length);
  show("its characters", encodeURI(u[0]) + " " + u[1]);
  show("joined", encodeURIComponent(s + "b"));
}
