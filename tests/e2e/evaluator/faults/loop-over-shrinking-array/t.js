// for ... of and for ... in over an Array that the body shrinks: the loop ends once the
// index reaches the current count and never reads an element slot past it.
function shrink_by_pop() {
  var a = [1, 2, 3, 4];
  var seen = "";
  for (let x of a) { seen += x + ","; a.pop(); }
  console.log("of pop ", seen, " left ", a.length);
  var b = [1, 2, 3, 4];
  seen = "";
  for (let k in b) { seen += k + ","; b.pop(); }
  console.log("in pop ", seen, " left ", b.length);
}
function shrink_by_splice() {
  var a = ["p", "q", "r", "s", "t"];
  var seen = "";
  for (let x of a) { seen += x + ","; if (x == "p") a.splice(0, 4); }
  console.log("of splice ", seen, " left ", a.length);
  var b = ["p", "q", "r", "s", "t"];
  seen = "";
  for (let k in b) { seen += k + ","; if (k == 0) b.splice(1, 4); }
  console.log("in splice ", seen, " left ", b.length);
}
function shrink_then_grow() {
  var a = [1, 2, 3];
  var seen = "";
  for (let x of a) { seen += x + ","; if (x == 1) { a.pop(); a.pop(); a.push("n"); } }
  console.log("of regrow ", seen, " left ", a.length);
}
function emptied() {
  var a = [[1], [2], [3]];
  var count = 0;
  for (let x of a) { count++; while (a.length > 0) a.pop(); }
  console.log("of emptied ", count);
  var b = [[1], [2], [3]];
  count = 0;
  for (let k in b) { count++; while (b.length > 0) b.shift(); }
  console.log("in emptied ", count);
}
function main() {
  shrink_by_pop();
  shrink_by_splice();
  shrink_then_grow();
  emptied();
}
