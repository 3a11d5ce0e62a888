// Element and member reads and writes whose key is a variable, one case a line: the
// in-range element of a held dense Array is read directly, every other case as before.
var a, i, held;
function check(label, f) {
  try { console.log(label, f()); } catch (e) { console.log(label, e.name, e.message); }
}
function three() { return [10, 20, 30]; }
function keyed() { var k = [10, 20, 30]; k[100] = 0; k.pop(); return k; }
function main() {
  a = [10, 20, 30];
  var keys = [0, 2, 3, -1, 16777216, 1.5, "1", true, null];
  for (var n = 0; n < keys.length; n++) {
    i = keys[n];
    check("read a[" + i + "]", function () { return a[i]; });
  }
  for (n = 0; n < keys.length; n++) {
    i = keys[n];
    check("write a[" + i + "]", function () { var b = three(); b[i] = 5; return b; });
  }
  for (n = 0; n < keys.length; n++) {
    i = keys[n];
    check("keyed k[" + i + "]", function () { var k = keyed(); var r = k[i]; k[i] = 7; return [r, k]; });
  }
  var b = [];
  for (var j = 0; j < 11; j++) {
    b[j] = j;
    if (j >= 8) console.log("append at", j, b);
  }
  i = 1;
  check("temporary literal", function () { return [5, 6][i]; });
  check("temporary call", function () { return three()[i]; });
  check("element outlives its temporary", function () { return [[7], {o: [8]}][i].o; });
  check("string character", function () { return "日本語"[i]; });
  const k = 1;
  a[k] = 21;
  console.log("const key", a, a[k]);
  const c = [1, 2];
  c[i] = 9; c[i] += 1; c[i]++; ++c[i];
  console.log("const container", c, c[i]);
  try { c = [0]; } catch (e) { console.log("const variable", e.name, c); }
  held = a;
  check("held twice", function () { var r = held[i]; held[i] = r + 1; return [a, held]; });
  var objs = [{y: 1}, {x: 0, y: 2}, {a: 0, b: 0, y: 3}, {a: 0}];
  var sum = 0;
  for (j = 0; j < 3; j++) sum += objs[j].y;
  console.log("one operation, three layouts", sum, objs[3].y);
  var o = {x: 1, y: 2, z: 3};
  var seen = [];
  for (j = 0; j < 3; j++) {
    seen.push(o.z);
    if (j == 0) o.delete("x");
    if (j == 1) { o.delete("z"); o.w = 4; o.z = 5; }
  }
  console.log("members moved between reads", seen, o);
  var name = "y";
  o[name] = o[name] + 10;
  console.log("member by a variable name", o[name], o.y, o);
  check("member of a temporary", function () { return {m: [1, 2]}.m; });
  check("member of a number", function () { i = 5; return i.x; });
}
