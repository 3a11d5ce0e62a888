// Each level's first argument waits while the second runs the next level, so the waiting
// arguments pile up past the staging area's first block and must survive its growth.
function add(a, b) { return a + b; }
function sum_to(n) { if (n == 0) return 0; return add(n, sum_to(n - 1)); }
function pair(a, b) { return [a, b]; }
function nest(n) { if (n == 0) return "end"; return pair("level " + n, nest(n - 1)); }
function main() {
  console.log("sum", sum_to(600));
  var p = nest(300);
  var seen = 0;
  while (typeof p != "string") { seen++; if (p[0] != "level " + (301 - seen)) console.log("wrong", p[0]); p = p[1]; }
  console.log("levels", seen, p);
}
