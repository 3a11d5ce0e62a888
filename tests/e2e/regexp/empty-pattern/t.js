// An empty pattern text is refused by the compiler, which ends the run: the try does not
// catch it and nothing after it runs.
function main() {
  console.log("before");
  try { var r = RegExp(''); console.log("built ", r); } catch (e) { console.log("caught ", e.name); }
  console.log("after");
}
