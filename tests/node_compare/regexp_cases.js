// Searches whose results this dialect shares with JavaScript: non-empty matches, patterns
// without option i, subjects of ASCII and BMP text. Each line shows exec's index, matched
// text and group texts (or "null"), then split, replace and search over the same subject.
var CASES = [
  ["a+$", "", "baaa", 0], ["\\d+$", "", "abc5", 0], ["\\s+$", "", "x  ", 0], ["a(?=$)", "", "ba", 0], ["(\\d+)-(\\d+)", "", "x12-345y", 2],
  ["\\w+(b)", "", "abab ", 1], ["a+(\\d)", "", "aa1a2 ", 1], ["(\\d+)x", "", "--12x", 1], ["(\\w)\\1", "", "abccd", 1],
  ["[a-z]+@[a-z]+\\.com", "", "mail bob@site.com now", 0], ["[a-z]+@[a-z]+\\.com", "", "no mail here at all", 0],
  ["x(abc|)y", "", "xy", 1], ["(a|b)c", "", "xbac", 1], ["cat|dog", "", "a dog cat", 0], ["^b", "m", "a\nb", 0], ["a$", "m", "a\nb", 0],
  ["a.c", "s", "a\nc", 0], ["(?<=\\$)\\d+", "", "cost $42", 0], ["(?<!a)b", "", "abcb", 0], ["\\bfoo\\b", "", "a foo b", 0],
  ["\\Bo", "", "foo", 0], ["[^abc]+", "", "abcdefabc", 0], ["[\\d-]+", "", "tel 12-34", 0], ["(?:ab)+c", "", "xababc", 0],
  ["a{2,3}", "", "aaaa", 0], ["a{2}", "", "baaa", 0], ["\\u3042+", "", "xああy", 0], ["[a-c]{2,}?d", "", "abcd", 0],
  ["(?<y>\\d{4})-(?<m>\\d\\d)", "", "on 2024-05-01", 2], ["a*(?=b)", "", "aab", 0], ["\\d*(?=%)", "", "12 34%", 0],
  ["x\\d*(?=%)", "", "x1x2%", 0], ["(?<=x)a+", "", "aaxaa", 0], ["[a-z]+\\d\\s(?!x)q", "", "ab1 q", 0], ["\\.", "", "a.b", 0], ["\\t", "", "a\tb", 0], ["é+", "", "caféé!", 0]
];
function describe(m, groups) {
  if (m === null) return "null";
  var text = m["index"] + ":" + m[0];
  for (var g = 1; g <= groups; g++) text = text + ":" + m[g];
  return text;
}
function main() {
  for (var i = 0; i < CASES.length; i++) {
    var c = CASES[i];
    var re = new RegExp(c[0], c[1]);
    var line = c[0] + " " + describe(re.exec(c[2]), c[3]);
    line = line + " split " + c[2].split(new RegExp(c[0], c[1])).length;
    line = line + " search " + c[2].search(new RegExp(c[0], c[1]));
    line = line + " replace " + c[2].replace(new RegExp(c[0], c[1]), "#");
    console.log(line);
  }
}
