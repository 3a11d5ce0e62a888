function main() {
  var list = {val: 1, next: {val: 2, next: {val: 3, next: null}}};
  var n = list;
  list = null;
  var seen = "";
  while (n !== null) { seen += n.val; n = n.next; }
  console.log("walked", seen);
  var x = [1, [2]];
  x = x;
  var y = "s" + 1;
  y = y;
  console.log("self assignment", x, y);
}
