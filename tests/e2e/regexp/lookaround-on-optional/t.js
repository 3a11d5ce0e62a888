// A lookaround attached to a node that may repeat no time (*, ? and their lazy forms) holds
// for the match: a lookahead after the repetitions taken, a lookbehind before them.
var CASES = [
  [/a*(?=b)/, "aac"], [/a*(?=b)/, "aab"], [/a*?(?=b)/, "aab"], [/(?<=x)a*/, "aa"], [/(?<=x)a*/, "xaa"],
  [/(?<!x)a?b/, "xab"], [/a?(?!b)c/, "abac"], [/\d*(?=%)/, "12 34%"], [/x\d*(?=%)/, "x1x2%"]
];
function main() {
  for (var i = 0; i < CASES.length; i++) {
    var m = CASES[i][0].exec(CASES[i][1]);
    console.log(CASES[i][0], " ", CASES[i][1], " -> ", m === null ? null : m["indices"][0]);
  }
}
