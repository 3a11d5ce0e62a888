function main() {
  var lib = "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0";
  var o = openDb("Oracle", lib, "p.db");
  execute(o, "create table t(a, b)");
  console.log(execute(o, "insert into t values(:2, :1)", ["first", "second"]));
  var n = "named";
  console.log(execute(o, "insert into t values(:n, :{n + '!'})"));
  console.log(select(o, "select * from t"));
  closeDb(o, "COMMIT");
  var g = openDb("postgresql", lib, "p.db");
  console.log(execute(g, "insert into t values(:1, :2)", [[1, 2.5], [3, ""]]));
  console.log(select(g, "select a, b, typeof(b) from t where a = :{1} or b is null"));
  console.log(select(g, "select 'a    b  ' ||
     '  c'"));
  closeDb(g, "rollback");
  var s = openDb("sqlite", "", "p.db");
  console.log(select(s, "sel" + "ect count(*) from t"));
  execute(s, "delete from t");
  console.log(select(s, "s" + "elect count(*) from t"));
  try { select(s, "select :{1"); } catch (e) { console.log(e); }
}
