// The rest of a pattern is also tried at the end of the subject: anchors, lookaheads and
// groups that match the empty text there.
var CASES = [
  [/a+$/, "a"], [/\d+$/, "abc5"], [/a(?=$)/, "a"], [/a(b*)$/, "a"], [/(b*)$/, "a"], [/x\b/, "ax"],
  [/a+(?!b)/, "aa"], [/\w+(?:$|,)/, "ab"], [/a*$/, "baa"], [/$/, "ab"]
];
function main() {
  for (var i = 0; i < CASES.length; i++) {
    var m = CASES[i][0].exec(CASES[i][1]);
    console.log(CASES[i][0], " ", CASES[i][1], " -> ", m === null ? null : m["indices"]);
  }
  console.log(/\s+$/.test("x "), " ", "ab12".search(/\d+$/), " ", "a b ".replace(/\s+$/, "!"));
}
