// A syntax error in eval text is a parse error: it ends the run, a try does not catch it.
function main() {
  console.log("before", 1);
  try { eval("var = 3"); } catch (e) { console.log("caught", e); }
  console.log("not reached", 1);
}
