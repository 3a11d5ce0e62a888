function main() {
  var out = "";
  var i = 0;
  while (i < 5) { i++; if (i == 2) continue; if (i == 4) break; out += i; }
  console.log("while", out);
  out = "";
  i = 0;
  do { out += i; i++; } while (i < 3);
  console.log("do", out);
  out = "";
  for (let k = 0; k < 3; k++) { if (k == 1) continue; out += k; }
  console.log("for", out, typeof k);
  out = "";
  for (var j = 0; j < 6; j++) {
    switch (j) { case 1: continue; case 3: break; default: out += j; }
    if (j == 4) break;
  }
  console.log("switch in loop", out, j);
  for (let x of [1, "a", [2]]) console.log("of", x);
  for (const c of "ab") console.log("string of", c);
  for (let c of "é") console.log("byte", c.length);
  for (let k in {p: 1, q: 2}) console.log("in", k);
  for (let k in [7, 8, 9]) console.log("in array", k);
  var keyed = [1, 2];
  keyed[5] = 6;
  for (let k in keyed) console.log("in keyed", k);
  for (let v of keyed) console.log("of keyed", v);
  var nested = "";
  for (let a = 0; a < 3; a++) for (let b = 0; b < 3; b++) { if (b == 1) break; nested += a + "" + b + ","; }
  console.log("nested", nested);
  try { for (let v of {a: 1}) {} } catch (e) { console.log(e.name, e.message); }
  try { for (let v in "str") {} } catch (e) { console.log(e.name, e.message); }
  try { for (const x of [1]) x = 2; } catch (e) { console.log(e.name); }
  for (let x of [1]) { x = 2; console.log("let loop variable assigned", x); }
  console.log("after loops", 1);
}
var top = 0;
for (let t = 0; t < 3; t++) top += t;
for (var gv of [4, 5]) top += gv;
console.log("top level", top, gv);
