var log = "";
function note(x) { log += x; }
function thrower(v) { throw v; }
function finally_inside(v) {
  try { thrower(v); } finally { note("F"); }
}
function returns_through_finally() {
  try { return "r"; } finally { note("f"); }
}
function loop_break_finally() {
  var i = 0;
  while (true) { try { i++; if (i == 3) break; } finally { note(i); } }
  return i;
}
function switch_in_loop() {
  var out = "";
  for (var i = 0; i < 2; i++) {
    switch (i) { case 0: try { break; } finally { out += "s"; } }
    out += i;
  }
  return out;
}
function finally_overrides() {
  for (var i = 0; i < 3; i++) {
    try { return "from try " + i; } finally { if (i == 0) continue; }
  }
  return "loop ended";
}
function nested_catch() {
  try {
    try { thrower("inner"); } catch (e) { note("c1:" + e); thrower("outer"); }
  } catch (e) { note("c2:" + e); }
}
function raised_in_callee() { var x = undefinedFunction(); return x; }
function main() {
  try { thrower(5); } catch (e) { console.log("caught", e); }
  try { thrower(undefined); } catch (e) { console.log("undefined thrown", e); }
  try { finally_inside("v"); } catch (e) { console.log("through finally", e, log); }
  log = "";
  console.log("return through finally", returns_through_finally(), log);
  log = "";
  console.log("break through finally", loop_break_finally(), log);
  console.log("switch in loop", switch_in_loop());
  console.log("finally overrides", finally_overrides());
  log = "";
  nested_catch();
  console.log("nested", log);
  try { raised_in_callee(); } catch (e) { console.log("raised", e.name, e); }
  try { try { thrower(1); } finally { } } catch (e) { console.log("no catch clause", e); }
  try { } finally { console.log("finally alone", 1); }
  var caught = 0;
  for (var i = 0; i < 3; i++) { try { if (i == 1) continue; caught += 10; } catch (e) { } }
  console.log("continue through try", caught);
  thrower("the end");
}
try { throw "top"; } catch (e) { console.log("top-level throw caught", e); }
