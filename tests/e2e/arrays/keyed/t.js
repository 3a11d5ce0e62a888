// Keyed arrays: one case a line on a keyed array `a` with the integer keys 0, 1 and 2
// (made by writing past the end of a dense array and popping that pair again); each line
// shows the case, its value and `a` afterwards.
var a;
function keyed() {
  var k = ["x", "y", "z"];
  k[100] = 0;
  k.pop();
  return k;
}
var CASES = [
  "a = keyed(); a",
  "a = keyed(); a.unshift('w')",
  "a = keyed(); a.shift(); a.push('p')",
  "a = keyed(); a.shift()",
  "a = keyed(); a.pop()",
  "a = keyed(); a.pop(); a.pop(); a.pop(); a.pop()",
  "a = keyed(); a.push(1, 2)",
  "a = keyed(); a[7] = 'q'; a.push('r')",
  "a = keyed(); a['s'] = 1; a.unshift('u', 'v')",
  "a = keyed(); a['s'] = 1; a.push('p')",
  "a = keyed(); a['s'] = 1; a.keys()",
  "a = keyed(); a.concat([1], keyed())",
  "a = keyed(); [0].concat(a)",
  "a = keyed(); a.join()",
  "a = keyed(); a.join('-')",
  "a = keyed(); a.toString()",
  "a = keyed(); a[1] = [1, 'b']; a.toString()",
  "a = keyed(); a.indexOf('y')",
  "a = keyed(); a.shift(); a.indexOf('y')",
  "a = keyed(); a.indexOf('x', 1)",
  "a = keyed(); a.indexOf('z', -1)",
  "a = keyed(); a.indexOf('y', -1)",
  "a = keyed(); a.indexOf('q')",
  "a = keyed(); a.lastIndexOf('x')",
  "a = keyed(); a.lastIndexOf('z', 1)",
  "a = keyed(); a.lastIndexOf('y', -2)",
  "a = keyed(); a.pop(); a.pop(); a.pop(); a.indexOf('x')",
  "a = keyed(); a.pop(); a.pop(); a.pop(); a.toString()"
];
function main() {
  for (var i = 0; i < CASES.length; i++) {
    var r = eval(CASES[i]);
    console.log(CASES[i], " -> ", r, " a: ", a);
  }
}
