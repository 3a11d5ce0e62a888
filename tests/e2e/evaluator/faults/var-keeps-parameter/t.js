function assigned(a) { var a = 2; return a; }
function read_first(a) { var b = a; var a; return [b, a]; }
function unchanged(a) { var t = 1; return a; }
function loop_over(x) { for (var x of [7, 8]) { } return x; }
function main() {
  console.log("var assigns the parameter", assigned(1));
  console.log("var without value", read_first(5));
  console.log("parameter visible", unchanged(3));
  console.log("for var over a parameter", loop_over(0));
}
