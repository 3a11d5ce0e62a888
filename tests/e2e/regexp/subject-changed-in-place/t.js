// A String searched again after it has grown in place (a variable extended by +, +=) is
// searched as it is now, not as it was at the earlier search.
function main() {
  var re = /(\d+)(\D*)$/;
  var s = "item1";
  var seen = "";
  for (var i = 2; i < 6; i++) {
    var m = re.exec(s);
    seen = seen + m[1] + "/" + m["index"] + " ";
    m = null;  // the result holds the subject: without it the subject may grow in place
    s = s + i;
    if (i == 4)
      s += "x";
  }
  console.log(seen, " ", re.exec(s), " ", s.search(/\d{4}/), " ", s.split(/\d/).length);
  var g = /\d/g;
  var t = "a1b2";
  var found = "";
  for (var k = 0; k < 3; k++) {
    var m2 = g.exec(t);
    found = found + (m2 === null ? "null" : m2[0] + "@" + m2["index"]) + ";";
    m2 = null;
    t = t + "3";
  }
  console.log(found, " ", g.lastIndex);
}
