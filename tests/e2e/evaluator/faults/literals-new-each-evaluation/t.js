function pushed() { var list = []; list.push(1); return list.length; }
function counted() { var o = {n: 0}; o.n = o.n + 1; return o.n; }
function nested() { var a = [1, [2]]; a[1].push(3); a[0] = 9; return a; }
function sorted() { var a = [3, 1, 2]; a.sort(); a.push(a.length); return a; }
function deep() { return {list: [1], inner: {k: 'v'}}; }
function main() {
  console.log("push", pushed(), pushed(), pushed());
  console.log("member", counted(), counted());
  console.log("nested", nested(), nested());
  console.log("sort", sorted(), sorted());
  var first = deep();
  first.list.push(2);
  first.inner.k = 'changed';
  console.log("deep", first, deep());
  var seen = [];
  for (var i = 0; i < 3; i++) {
    var row = [0];
    row.push(i);
    seen.push(row);
  }
  console.log("loop", seen);
  var e = eval("[1, {a: 1}]");
  e[1].a = 2;
  console.log("eval", e, eval("[1, {a: 1}]"));
}
