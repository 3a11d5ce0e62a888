function main() {
  console.log(7 / 2);
  console.log(7.0 / 2);
  console.log(65536 * 65536);
  console.log(65536.0 * 65536);
  console.log(2147483647 + 1);
  console.log(2147483647.0 + 1);
  console.log(3000000000);
  console.log(3000000000.0);
  console.log(-7 % 3);
  console.log(0 - 7 % 3);
  try { console.log(5 % 0); } catch (e) { console.log(e.name); }
  d = 0; console.log(d == 0 ? NaN : 5 % d);
  console.log(1 === 1.0);
  console.log(1 == 1.0);
  console.log(null == undefined);
  x = null; console.log(x == null || x == undefined);
  console.log([] ? "full" : "empty");
  console.log([].length == 0 ? "empty" : "full");
  console.log("a", 1);
  console.log("a " + 1);
  function outer() { var k = 1; function inner() { return typeof k; } return inner(); } console.log(outer());
  function outer2() { var k = 1; function inner2(k) { return typeof k; } return inner2(k); } console.log(outer2());
  function twice(x, f) { return f(f(x)); } console.log(twice(3, function (v) { return v * 2; }));
  console.log("abc".at(1));
  console.log("abc".charAt(1));
  console.log("日本".length);
  for (n = 0; "日本"[n] != undefined; n++) {} console.log(n);
  console.log("日本".indexOf("本") + " " + "日本".substring(1));
  a = []; for (i = 0; i < 10; i++) { a[a.length] = i; } try { sendToFront("a", a); } catch (e) { console.log(e.name); }
  b = []; for (i = 0; i < 10; i++) { b.push(i); } sendToFront("b", b); console.log(b.length);
  a = [1, 2]; try { console.log(a[2]); } catch (e) { console.log(e.name); }
  console.log(a.length > 2 ? a[2] : "none");
  m = /(\d+)/.exec("ab12"); try { console.log(m.index); } catch (e) { console.log(e.name); }
  console.log(m["index"] + " " + m[1]);
  e = new Error("boom"); try { console.log("failed: " + e); } catch (x) { console.log(x.name); }
  console.log("failed: " + e.message);
  console.log("a" in {a: 1});
  console.log({a: 1}["a"] != undefined);
  console.log(new Date(2024, 0, 15, 10, 30).toISOString());
  console.log(new Date("2024-01-15T10:30:00Z").getHours());
}
