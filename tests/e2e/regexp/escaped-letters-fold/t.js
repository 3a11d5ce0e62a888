// Under option i a letter given by an escape folds like a letter written as itself.
var CASES = [
  [/\x61/i, "a"], [/\x61/i, "A"], [/[\x61]/i, "A"], [/\u0062c/i, "xBC"], [/[\x62-d]x/i, "BX"], [/\x41/i, "a"]
];
function main() {
  for (var i = 0; i < CASES.length; i++) {
    var m = CASES[i][0].exec(CASES[i][1]);
    console.log(CASES[i][0], " ", CASES[i][1], " -> ", m === null ? null : m[0]);
  }
}
