function main() {
  var db = openDb("sqlite", "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0", "t.db");
  execute(db, "create table t(a integer, b text, c real)");
  execute(db, "insert into t values(:1, :2, :3)", [[1, "a b", 1.5], [-20, "", 2], [3, "x%y", ""]]);
  var n = selectToFront(db, "rows", "select a, b, c from t where a < :{10} order by a");
  var m = selectHashToFront(db, "named rows", "select a as \"the a\", b from t where a = 99");
  sendToFront("counts", [n, m]);
  try { selectToFront(db, 5, "select 1"); } catch (e) { sendToFront("e", e.message); }
}
