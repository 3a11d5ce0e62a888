var top = 0;
function main() {
  var db = openDb("sqlite", "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0", "m.db");
  execute(db, "create table t(a integer, b text)");
  execute(db, "insert into t values(:1, :2)", [[1, "x"], [2, "y"], [5, ""]]);
  var total = 0, seen = "";
  record_map(db, "select a, b from t order by a", "total += %1; seen += %2 + '|';");
  console.log(total, seen);
  var rows = [];
  record_map(db, "select a, b from t where a < :{3}", "rows.push(%0)");
  console.log(rows);
  record_map(db, "select a from t where a = 99", "%3");
  console.log(record_map(db, "select a, b from t", "top += '%'.length + %1;"));
  try { record_map(db, "select a, b from t", "x = 7 % 2"); } catch (e) { console.log(e); }
  try { record_map(db, "select a, b from t", "%3"); } catch (e) { console.log(e); }
  try { record_map(db, "select a, b from t", 5); } catch (e) { console.log(e); }
  try { record_map(db, "select a, b from t", "  "); } catch (e) { console.log(e); }
  var hashes = selectHash(db, "select a, b from t where a = 5");
  console.log(hashes, hashes[0].b === "", top);
}
