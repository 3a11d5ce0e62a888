var g = "old";
function main() {
  var db = openDb("sqlite", "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0", "t.db");
  var o = {a: 1}, list = [0, 0];
  console.log(selectInto(db, "select 7, 'seven', 2.5", o.a, list[1], g));
  console.log(o, list, g);
  try { selectInto(db, "select 1", o.b); } catch (e) { console.log(e); }
  console.log(selectInto(db, "select null", o.a), o);
  try { selectInto(db, "select 1", 1 + 2); } catch (e) { console.log(e); }
}
