// sort: by text without a comparator, by the comparator's result with one. One case a line:
// the case, its value and `a` afterwards.
var a;
function ascending(x, y) { return x - y; }
function descending(x, y) { return y - x; }
function half(x, y) { return x > y ? 0.5 : -0.5; }
function by_text(x, y) { return "1"; }
function by_length(x, y) { return x.length - y.length; }
function float_minus(x, y) { return (x - y) * 1.0; }
var CASES = [
  "a = [10, 9, 1]; a.sort()",
  "a = ['b', 'a', 'B']; a.sort()",
  "a = [[2], 'a', 1.5, 'A', [1, 0]]; a.sort()",
  "a = []; a.sort()",
  "a = [1]; a.sort()",
  "a = [3, 1, 2]; a.sort() === a",
  "a = [10, 9, 1, 100, -5]; a.sort(ascending)",
  "a = [10, 9, 1, 100, -5]; a.sort(descending)",
  "a = [3, 1, 2]; a.sort(half)",
  "a = [3, 1, 2]; a.sort(by_text)",
  "a = [0.5, 0.25, 0.75]; a.sort(float_minus)",
  "a = ['ccc', 'a', 'bb']; a.sort(by_length)",
  "a = [3, 1, 2]; a.sort(ascending) === a",
  "a = []; for (var j = 0; j < 300; j++) a.push((j * 7919) % 1000); a.sort(ascending); a.slice(0, 5).concat(a.slice(295))",
  "a = []; for (var j = 0; j < 300; j++) a.push((j * 7919) % 1000); a.sort(); a.slice(0, 5)"
];
function main() {
  for (var i = 0; i < CASES.length; i++) {
    var r = eval(CASES[i]);
    console.log(CASES[i], " -> ", r, " a: ", a);
  }
}
