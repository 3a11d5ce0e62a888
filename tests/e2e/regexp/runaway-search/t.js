// A search whose work would run away ends with an error that a try catches, and the next
// search runs as usual.
function main() {
  var s = "ab".repeat(10000);
  var cases = [/(?<!c)\w*\w*\w*c/, /(\w)\w*\1x/, /(?<!x)b(?:ab)*(?:ab)*c/];
  for (var i = 0; i < cases.length; i++) {
    try { console.log(cases[i], " ", cases[i].test(s)); }
    catch (e) { console.log(cases[i], " raises ", e.name, " ", e.message); }
  }
  console.log(/b(?:ab)*$/.exec(s)["indices"][0], " ", s.search(/(?:ab){3}$/));
}
