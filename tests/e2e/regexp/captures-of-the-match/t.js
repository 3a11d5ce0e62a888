// The captures a match reports are those of that match, also when the matcher tried later
// places for the rest of the pattern after it.
var CASES = [[/\w+(b)/, "abab "], [/a+(\d)/, "aa1a2 "], [/.*(x)(y?)/, "axbxy-"], [/\d+(?<d>\d)/, "1234 "]];
function main() {
  for (var i = 0; i < CASES.length; i++) {
    var m = CASES[i][0].exec(CASES[i][1]);
    console.log(CASES[i][0], " ", CASES[i][1], " -> ", m === null ? null : m["indices"]);
  }
  console.log("abab ".replace(/\w+(b)/, "<$1>"), " ", "abab ".split(/\w+(b)/));
}
