// A sort run inside a comparator has its own comparator; the outer sort goes on with its own.
function inner_descending(x, y) { return y - x; }
function outer_ascending(x, y) { [1, 3, 2].sort(inner_descending); return x - y; }
function main() {
  console.log([5, 1, 4, 2, 3].sort(outer_ascending));
  var inner = [1, 3, 2];
  console.log(inner.sort(inner_descending));
}
