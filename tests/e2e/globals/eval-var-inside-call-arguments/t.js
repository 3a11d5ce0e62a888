// A var that eval declares while a call's arguments are evaluated belongs to the caller: the
// callee's parameters still get the argument values in order.
function pair(first, second) { return first + "|" + second; }
function main() {
  console.log("arguments", pair(eval("var early = 'declared'; 'one'"), "two"));
  console.log("second", pair("one", eval("var late = 'declared too'; 'two'")));
  console.log("the caller's variables", early, late);
}
