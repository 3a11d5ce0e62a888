// exec and test with the lastIndex rules: one call a line, showing the result's index (or
// null / the boolean) and lastIndex afterwards. A case sets lastIndex first when it gives one.
var CASES = [
  [/a/, "bbb", null], [/a/, "", null], [/a/, "ba", 7],
  [/a/g, "aaa", 5], [/a/g, "aaa", 3], [/a/g, "aaa", -4], [/a/g, "bab", 1], [/a/g, "bab", 2],
  [/a/y, "ba", 1], [/a/y, "bba", 1], [/a/y, "aa", 0],
  [/x*/, "abc", null], [/x*/g, "abc", 2], [/b*/g, "abbc", 1],
  [/ABC/i, "xabc", null], [/^b/m, "a\nb", null], [/a.c/s, "a\nc", null], [/a.c/, "a\nc", null],
  [/cat|dog/g, "a dog cat", 5], [/CAT|dog/i, "a Dog", null]
];
function show(method, re, s, start) {
  if (start !== null) re.lastIndex = start;
  var r = method == "exec" ? re.exec(s) : re.test(s);
  if (method == "exec" && r !== null) r = r["index"];
  console.log(method, " ", re, " ", s, " from ", start, " -> ", r, " lastIndex ", re.lastIndex);
}
function main() {
  for (var i = 0; i < CASES.length; i++) {
    show("exec", CASES[i][0], CASES[i][1], CASES[i][2]);
    show("test", CASES[i][0], CASES[i][1], CASES[i][2]);
  }
  var g = /a/g;
  console.log(g.exec("aa")["index"], " ", g.lastIndex, " ", g.exec("aa")["index"], " ", g.lastIndex, " ",
              g.exec("aa"), " ", g.lastIndex);
  var t = /a/g;
  console.log(t.test("aa"), " ", t.lastIndex, " ", t.test("aa"), " ", t.lastIndex, " ", t.test("aa"), " ", t.lastIndex);
}
