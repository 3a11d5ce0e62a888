// A comparator that changes the array being sorted, or the variable that holds it: the sort
// goes on over the elements the array had at its start, and stores them sorted at the end.
var a;
var seen = 0;
function pushes(x, y) { a.push(x * 100); return x - y; }
function empties(x, y) { while (a.length > 0) a.pop(); a.push("new"); return y - x; }
function drops(x, y) { a = 0; seen++; return x - y; }
function splices(x, y) { a.splice(0, 1, [x], [y], "z", "z", "z", "z", "z", "z", "z", "z", "z", "z"); return x - y; }
function main() {
  a = [3, 1, 2];
  console.log(a.sort(pushes));
  a = [3, 1, 2, 5, 4];
  console.log(a.sort(empties), a);
  a = [3, 1, 2];
  var kept = a;
  console.log(a.sort(drops), a, seen > 0);
  console.log(kept);
  console.log([5, 4, 3, 2, 1].sort(drops));
  a = [3, 1, 2, 4];
  console.log(a.sort(splices));
}
