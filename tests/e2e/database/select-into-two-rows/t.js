function main() {
  var db = openDb("sqlite", "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0", "t.db");
  execute(db, "create table t(a integer, b text)");
  execute(db, "insert into t values(1, 'one'), (2, 'two')");
  var p = 7, q = "z";
  try { selectInto(db, "select a, b from t order by a", p, q); } catch (e) { console.log(e); }
  console.log(p, q);
  console.log(selectInto(db, "select a, b from t where a = 2", p, q), p, q);
}
