// The errors a script try catches: one case a line with the code and message it raised,
// then the pattern's lastIndex, which a raise leaves as it was.
var re = /a/g;
var deep;
function build_deep() {
  var p = "", s = "";
  for (var i = 0; i < 2100; i++) { p = p + "\\d"; s = s + "1"; }
  deep = [RegExp(p), s];
}
var CASES = [
  "re.exec(5)",
  "re.exec(['a'])",
  "re.test(null)",
  "re.test(1.5)",
  "re.match('a')",
  "re.exec()",
  "re.exec('a', 'b')",
  "re.toString(1)",
  "re.missing",
  "RegExp(1)",
  "new RegExp(['a'])",
  "RegExp('a', 1)",
  "new RegExp('a', null)",
  "deep[0].test(deep[1])"
];
function main() {
  build_deep();
  for (var i = 0; i < CASES.length; i++) {
    re.lastIndex = 1;
    try {
      var r = eval(CASES[i]);
      console.log(CASES[i], " -> ", r);
    } catch (e) {
      console.log(CASES[i], " raises ", e.name, " ", e.message, " lastIndex ", re.lastIndex);
    }
  }
}
