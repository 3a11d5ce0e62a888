// An alternative left empty at the end of a group or pattern matches the empty text.
var CASES = [[/x(abcdef|)y/, "xy"], [/x(abcdef|)y/, "xabcdefy"], [/a|/, "b"], [/(?:b|)c/, "c"], [/(?:a|)b/, "b"]];
function main() {
  for (var i = 0; i < CASES.length; i++) {
    var m = CASES[i][0].exec(CASES[i][1]);
    console.log(CASES[i][0], " ", CASES[i][1], " -> ", m === null ? null : m["indices"]);
  }
}
