// Every error of the Array methods and of their dispatch: one case a line, each showing the
// code and message it raised, then `a`, which keeps what was done before the raise.
var a;
function keyed() {
  var k = ["x", "y", "z"];
  k[100] = 0;
  k.pop();
  return k;
}
function one(x) { return 0; }
function three(x, y, z) { return 0; }
function bare_return(x, y) { return; }
function some_paths(x, y) { if (x > y) return 1; }
var CASES = [
  "a = [1, 2, 3]; a.indexOf(1, 1.0)",
  "a = [1, 2, 3]; a.lastIndexOf(1, '1')",
  "a = [1, 2, 3]; a.includes(1, 0.5)",
  "a = [1, 2, 3]; a.slice(0, 1.5)",
  "a = [1, 2, 3]; a.slice('1')",
  "a = [1, 2, 3]; a.splice(1.0)",
  "a = [1, 2, 3]; a.fill(0, 0, 2.5)",
  "a = [1, 2, 3]; a.copyWithin(0, null)",
  "a = keyed(); a.indexOf('x', 0.0)",
  "a = [1]; a.concat([2], 3, [4])",
  "a = keyed(); a.concat({})",
  "a = [1]; a.indexOf([1])",
  "a = [1]; a.indexOf(null)",
  "a = keyed(); a.indexOf({})",
  "a = [1]; a.lastIndexOf([1])",
  "a = keyed(); a.lastIndexOf(true)",
  "a = [1]; a.join(1)",
  "a = keyed(); a.join([])",
  "a = [1, 2, 3]; a.splice(0, 1.0, 9)",
  "a = [1, 2, 3]; a.splice(1, 0)",
  "a = [1, 2, 3]; a.splice(1, -2)",
  "a = [1, 2, 3]; a.splice(3, 1)",
  "a = [2, 1]; a.sort(1)",
  "a = [2, 1]; a.sort(one)",
  "a = [2, 1]; a.sort(three)",
  "a = [2, 1]; a.sort(bare_return)",
  "a = [1, 2, 3]; a.sort(some_paths)",
  "a = [3, 2, 1]; a.sort(some_paths)",
  "a = [1, 2]; var b = [1, one]; b.sort()",
  "a = [1]; a.map(one)",
  "a = [1]; a.concat()",
  "a = [1]; a.keys(1)",
  "a = [1]; a.indexOf(1, 2, 3)",
  "a = [1]; a.copyWithin(0, 0, 0, 0)",
  "a = keyed(); a.map(one)",
  "a = keyed(); a.push()",
  "a = keyed(); a.pop(1)",
  "a = keyed(); a.join(',', ',')",
  "a = keyed(); a.reverse()",
  "a = keyed(); a.slice(0)",
  "a = keyed(); a.copyWithin(0)",
  "a = keyed(); a.fill(0)",
  "a = keyed(); a.includes('x')",
  "a = keyed(); a.sort()",
  "a = keyed(); a.splice(0)",
  "a = keyed(); a.reverse(1)"
];
function main() {
  for (var i = 0; i < CASES.length; i++) {
    try {
      var r = eval(CASES[i]);
      console.log(CASES[i], " -> ", r, " a: ", a);
    } catch (e) {
      console.log(CASES[i], " raises ", e.name, " ", e.message, " a: ", a);
    }
  }
}
