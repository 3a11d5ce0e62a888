// Members are added until the 16-bit capacity would be passed: refused with 1400, every
// member kept.
function main() {
  var o = {};
  var i = 0;
  try {
    while (i < 70000) { o.set("k" + i, i); i++; }
  } catch (e) { console.log(e.name, e.message); }
  console.log("members", i, o.length, o.get("k0"), o.get("k65524"), o.has("k65525"));
  o.delete("k0");
  o.set("again", 1);
  console.log("room after delete", o.length, o.get("again"), o.keys()[0]);
  var t = o.toString();
  console.log("text", t.length);
  var lit = {a: 1, b: 2, c: 3, d: 4, e: 5, f: 6, g: 7, h: 8, i: 9, j: 10};
  var n = 0;
  while (n < 12) { lit.set("m" + n, n); n++; }
  console.log("literal grown", lit.length, lit.toString());
}
