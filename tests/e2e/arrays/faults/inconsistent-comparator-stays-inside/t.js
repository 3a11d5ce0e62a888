// Comparators whose answers contradict each other: the sort stays inside the array, ends,
// and keeps every element exactly once.
var n = 0;
function always_after(x, y) { return 1; }
function always_before(x, y) { return -1; }
function alternating(x, y) { n++; return n % 2 == 0 ? 1 : -1; }
function main() {
  var a = [];
  for (var i = 0; i < 500; i++) a.push(i % 17);
  var sum = 0;
  a.sort(always_after);
  a.sort(always_before);
  a.sort(alternating);
  for (var i = 0; i < a.length; i++) sum += a[i];
  var b = a.slice().sort(function_ascending);
  console.log(a.length, " ", sum, " ", b[0], " ", b[499], " ", b.indexOf(16), " ", b.lastIndexOf(0));
}
function function_ascending(x, y) { return x - y; }
