// A number text that the number reader refuses is a parse error: no try catches it.
function main() {
  console.log("before", 1);
  try { Number("1e"); } catch (e) { console.log("caught", e); }
  console.log("not reached", 1);
}
