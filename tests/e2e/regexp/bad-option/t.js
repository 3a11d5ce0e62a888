// An option letter outside g i m s u y ends the run.
function main() {
  console.log(RegExp('a', 'gu'));
  try { var r = new RegExp('a', 'gx'); console.log("built ", r); } catch (e) { console.log("caught ", e.name); }
  console.log("after");
}
