var s = "";
function g() { s = s + "?"; return "g"; }
function main() {
  s = "ab";
  s = s + "c";
  console.log("reassigned in the chain", s + (s = s + "x") + s);
  s = "ab";
  s = s + "c";
  s = s + g() + "!";
  console.log("reassigned by a call", s);
  s = "ab";
  s = s + "c";
  console.log("==", s == (s = s + "", t = "z" + 1, s));
  s = "ab";
  s = s + "c";
  console.log("===", s === (s = s + "", t = "z" + 1, s));
  s = "ab";
  s = s + "c";
  console.log("<", s < (s = "b" + "", t = "z" + 1, s));
  var x = 3 + 0;
  console.log("<<", x << (x = 1, y = 5 + 0, 1));
  x = 3 + 0;
  console.log(">>", x >> (x = 1, y = 64 + 0, 1));
}
