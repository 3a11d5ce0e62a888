// An error raised inside a parenthesised operand reports the position of the operator that
// raised it, in every operand position of the operators and assignments; groups of more
// than one value, nested groups and a group around a call behave the same; so does an
// error of the outer operator over a group's value, and a group as the place of an assignment.
function attempt(label, f) {
  try { console.log(label, f()); } catch (e) { console.log(label, e.name, e.message); }
}
function fails() { return 1 % 0; }
var x = 5;
var o = {x: 5};
function main() {
  attempt("(x % 0) + 1", function () { return (x % 0) + 1; });
  attempt("1 + (x % 0)", function () { return 1 + (x % 0); });
  attempt("x + (1 + (x % 0))", function () { return x + (1 + (x % 0)); });
  attempt("((x % 0)) - 1", function () { return ((x % 0)) - 1; });
  attempt("(1, x % 0) * 2", function () { return (1, x % 0) * 2; });
  attempt("(x % 0) < 1", function () { return (x % 0) < 1; });
  attempt("1 == (x % 0)", function () { return 1 == (x % 0); });
  attempt("x = (x % 0)", function () { x = (x % 0); return x; });
  attempt("x += (x / 0)", function () { x += (x / 0); return x; });
  attempt("o.x -= (o.x % 0)", function () { o.x -= (o.x % 0); return o.x; });
  attempt("(fails()) + 1", function () { return (fails()) + 1; });
  attempt("(o.y.z) + 1", function () { return (o.y.z) + 1; });
  attempt("(o.y) - 1", function () { return (o.y) - 1; });
  attempt("(x * 1) + o", function () { return (x * 1) + o; });
  attempt("(x) + (x * 2)", function () { return (x) + (x * 2); });
  attempt("(o.x) = 7", function () { (o.x) = 7; return o.x; });
  attempt("(o.x) += 1", function () { (o.x) += 1; return o.x; });
  attempt("(o.x)++", function () { (o.x)++; return o.x; });
  attempt("x", function () { return x; });
}
