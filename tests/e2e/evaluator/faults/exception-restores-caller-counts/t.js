function callee(a, b, c) { var x, y, z; undefinedFunction(); }
function caller(p) {
  var h = "start";
  try { callee(1, 2, 3); } catch (e) { }
  for (var h of ["loop"]) { }
  return [p, h];
}
function main() { console.log("counts put back", caller("param")); }
