function main() {
  var a = [1, 2];
  try { a[2]; } catch (e) { console.log("read past end", e.name); }
  a[2] = 3;
  console.log("append in place", a, a.length);
  a[5] = 6;
  console.log("converted", a, a.length);
  console.log("keyed read", a[5], a[4]);
  var full = [0, 1];
  for (var n = 2; n < 11; n++) full[n] = n;
  console.log("appended", full);
  full[11] = 11;
  console.log("capacity reached", full);
  var o = {x: 1};
  console.log("missing member", o.y, o.length);
  o.y = 2;
  o["z"] = 3;
  o.length = 9;
  console.log("members", o, o.length, o["x"]);
  var many = {m0: 0};
  many.m1 = 1; many.m2 = 2; many.m3 = 3; many.m4 = 4; many.m5 = 5;
  many.m6 = 6; many.m7 = 7; many.m8 = 8; many.m9 = 9; many.m10 = 10; many.m11 = 11;
  console.log("grown", many.m10, many.m11, many.length);
  var s = "日本";
  console.log("string", s.length, s[1], s[2], "abc"[0]);
  var nested = {in: [1, {deep: "d"}]};
  console.log("nested", nested.in[1].deep, nested["in"][0]);
  nested.in[1].deep = "e";
  console.log("nested store", nested.in[1]["deep"]);
  try { a[-1]; } catch (e) { console.log(e.name, e.message); }
  try { a[16777216] = 1; } catch (e) { console.log(e.name, e.message); }
  try { o[1.5]; } catch (e) { console.log(e.name, e.message); }
  try { o[1]; } catch (e) { console.log(e.name, e.message); }
  try { (5)["k"]; } catch (e) { console.log(e.name, e.message); }
  try { (5).k; } catch (e) { console.log(e.name, e.message); }
  try { "s".k; } catch (e) { console.log(e.name, e.message); }
  try { undefinedThing.x; } catch (e) { console.log(e.name, e.message); }
  try { undefinedThing.x; } catch (e) { try { e.other; } catch (e2) { console.log(e2.name); } }
  var k = {};
  k[true] = 1;
  k["true"] = 2;
  console.log("constant key", k);
  var key = "";
  for (var i = 0; i < 300; i++) key += "k";
  k[key] = "long";
  console.log("long key", k[key], k[key + "k"]);
  for (var name in k) console.log("key length", name.length);
  console.log("sum target", (a[0] + a[1]) = 5, a[0]);
  console.log("grouped target", (g) = 7, g);
  var named = [1];
  named[5] = 0;
  named["name"] = "n";
  console.log("index of a name key", named[13]);
  var inner = [[1]];
  inner[0][3] = 4;
  console.log("nested conversion", inner);
  console.log("temporary containers", [5, 6][1], [[7]][0], {t: "v"}.t);
  var c = [1, 2];
  c[c = 0] = 3;
  console.log("container reassigned by its index", c);
}
