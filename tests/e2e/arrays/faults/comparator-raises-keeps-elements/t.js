// A comparator that throws or raises part-way: the array keeps every one of its elements.
var calls = 0;
function throws_late(x, y) { calls++; if (calls > 5) throw "stop"; return x[0] - y[0]; }
function raises_late(x, y) { calls++; if (calls > 5) return x.nothing(); return x[0] - y[0]; }
function main() {
  var a = [[5], [3], [8], [1], [9], [2], [7]];
  try { a.sort(throws_late); } catch (e) { console.log("thrown", e, calls); }
  console.log(a.length, a.slice().sort());
  calls = 0;
  try { a.sort(raises_late); } catch (e) { console.log("raised", e.name, calls); }
  console.log(a.length, a.slice().sort());
  a.sort(function_free);
  console.log(a);
}
function function_free(x, y) { return x[0] - y[0]; }
