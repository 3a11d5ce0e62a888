// The errors of the String methods over regular expressions, one case a line with the code
// and message that a try catches; the receiver and the pattern stay as they were.
var re = /(a)/;
var s = "abc";
var many = "", dollars = "";
for (var i = 0; i < 129; i++) many = many + "(a)";
for (var j = 0; j < 256; j++) dollars = dollars + "$1";
var name201 = "";
for (var k = 0; k < 201; k++) name201 = name201 + "n";
var CASES = [
  "s.replace(/(a)/, dollars)", "s.replace(/(a)/, dollars.substr(2))", "s.replace(/(a)/, '$0')", "s.replace(/(a)/, '$2')",
  "RegExp(many).exec(many.replaceAll('(', '').replaceAll(')', '')).length",
  "many.replaceAll('(', '').replaceAll(')', '').replace(RegExp(many), '$1')",
  "s.replace(/(a)/, '$<' + name201 + '>')", "s.replace(/(a)/, '$<' + name201.substr(1) + '>')",
  "s.replace(re, 1)", "s.replace(1, 'x')", "s.replace(null, 'x')", "s.replaceAll(re, 'x')", "s.replaceAll(/a/g, null)",
  "s.replaceAll([1], 'x')", "s.split(',', '1')", "s.split(re, 1.0)", "s.str_matchAll(re)", "''.str_matchAll(/a/)",
  "s.replaceAll(/(a)/g, '$9')"
];
function main() {
  for (var i = 0; i < CASES.length; i++) {
    try {
      var r = eval(CASES[i]);
      console.log(CASES[i].substr(0, 60), " -> ", typeof r == "string" ? r.length : r);
    } catch (e) {
      console.log(CASES[i].substr(0, 60), " raises ", e.name, " ", e.message);
    }
  }
  console.log(s, " ", re, " ", re.lastIndex);
}
