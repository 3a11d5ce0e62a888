// Each call has a later argument that reassigns the variable an earlier argument was read
// from; the earlier argument keeps the value it was read as. The "z" + n temporaries are
// made so that a value freed too early would have its cell taken by another one.
var s = "";
var a = [];
function grab() { s = "q" + 1; t = "z" + 9; return a; }
function show(x, y) { return x + "|" + y; }
function Pair(x, y) { this.x = x; this.y = y; }
function reset() { s = "ab"; s = s + "c"; }
function main() {
  reset();
  console.log("console.log", s, (s = s + "x", t = "z" + 1, s));
  reset();
  a.push(s, (s = s + "y", t = "z" + 2, s));
  u = "w" + 3;
  console.log("push", a);
  var n = 3 + 0;
  console.log("Math.max", Math.max(n, (n = 1 + 0, t = 9 + 0, 2)));
  reset();
  var o = {f: function (x, y) { return x + "+" + y; }};
  console.log("member function", o.f(s, (s = s + "m", t = "z" + 3, s)));
  // the arguments run before the receiver, which reassigns s here
  reset();
  a = [];
  grab().push(s);
  console.log("receiver after the arguments", a);
  s = "4" + "2";
  console.log("parseInt", parseInt(s, (s = "7" + "7", t = "z" + 4, 10)));
  var m = "me" + "ssage";
  console.log("Error", Error(m, (m = "other" + "", t = "z" + 5, "E1")));
  m = "me" + "ssage";
  console.log("new Error", new Error(m, (m = "other" + "", t = "z" + 6, "E2")));
  var p = "a" + "b+";
  var r = RegExp(p, (p = "x" + "y", t = "z" + 7, "g"));
  console.log("RegExp", r.source, r.global, r.test("xaabbb"));
  p = "a" + "b+";
  r = new RegExp(p, (p = "x" + "y", t = "z" + 8, "g"));
  console.log("new RegExp", r.source, r.global, r.test("xaabbb"));
  var y = 2020 + 0;
  console.log("Date", Date(y, (y = 1999 + 0, t = 1998 + 0, 3), 4).getFullYear());
  y = 2020 + 0;
  console.log("new Date", new Date(y, (y = 1999 + 0, t = 1998 + 0, 3), 4).getFullYear());
  reset();
  console.log("script call", show(s, (s = s + "w", t = "z" + 10, s)));
  var h = function (x, y) { return x + "/" + y; };
  console.log("callee reassigned", h((h = 0, t = "z" + 11, "a"), "b"));
  reset();
  var pair = new Pair(s, (s = s + "v", t = "z" + 12, s));
  console.log("new Pair", pair.x, pair.y);
  reset();
  try {
    console.log(s + "!", (s = 0, missing()));
  } catch (e) {
    console.log("raised in a later argument", s);
  }
  var db = openDb("sqlite", "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0", ":memory:");
  execute(db, "create table t(k text, n integer)");
  execute(db, "insert into t values('a', 1), ('a', 2), ('b', 5)");
  var nm = "ro" + "ws";
  var count = selectToFront(db, nm, "select n from t where n < :{(nm = 0, 3)}");
  console.log("selectToFront", count, [count + 0, "z" + 13]);
  var ord = ["b", "a"];
  var def = {group: 1, count: 0};
  console.log("sql_aggregate", sql_aggregate(db, "select k from t", def, (def = 0, t = {x: 1}, ord)));
  closeDb(db);
}
