// A pattern text compiled by search is refused when it is empty, which ends the run like any
// pattern that does not compile: the try does not catch it and nothing after it runs.
function main() {
  console.log("before ", "abd".search("d"));
  try { console.log("abd".search("")); } catch (e) { console.log("caught ", e.name); }
  console.log("after");
}
