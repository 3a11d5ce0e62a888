function deep(n) { return deep(n + 1); }
function main() {
  try { deep(0); } catch (e) { console.log("caught", e.name); }
  console.log("after", 1);
  deep(0);
}
