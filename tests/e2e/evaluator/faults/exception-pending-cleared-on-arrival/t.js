function returns_from_expression(a) {
  try { var r = a || return "returned"; } catch (e) { console.log("wrongly caught", e); }
  return "fell through";
}
function passes_through_finally() { try { throw "inner"; } finally { } }
function main() {
  try { throw 1; } catch (e) { }
  console.log("after a caught throw", returns_from_expression(0));
  try { passes_through_finally(); } catch (e) { console.log("through finally", e); }
  console.log("after a finally", returns_from_expression(0));
  try { undefinedFunction(); } catch (e) { console.log("raised", e.name); }
  for (var i = 0; i < 3; i++) { try { var q = i < 1 || break; } catch (e) { console.log("wrongly caught", e); } }
  console.log("break from an expression", i);
}
