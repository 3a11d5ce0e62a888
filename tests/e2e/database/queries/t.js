function main() {
  var lib = "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0";
  var db = openDb("sqlite", lib, "q.db");
  console.log(execute(db, "create table t(a integer, b text, c real);  create table u(k text, v integer)"));
  console.log(execute(db, "insert into t values(:1, :2, 1.5)", [[1, "a"], [2, "b"]]));
  console.log(execute(db, "insert into t values(:2, :1, :{0.25})", ["c", 3]));
  console.log(execute(db, "insert into t values(:1, :2, null)", []));
  var x = 4, y = "";
  console.log(execute(db, "insert into t values(:x, :y, :{x * 2.5})"));
  console.log(execute(db, "insert into t values(3000000000, 'big', 2)"));
  console.log(select(db, "select * from t order by a"));
  console.log(selectHash(db, "SELECT a, b, a from t where a < :{x} order by a"));
  console.log(selectExists(db, "select 1 from t where a = 99"), selectExists(db, "select 1 from t"));
  execute(db, "insert into u values('k', 1), ('k', 2), ('j', 3)");
  console.log(record_hash(db, "select k, v from u"));
  console.log(record_hash(db, "select k from u"));
  var p = 7, q = "z";
  console.log(selectInto(db, "select a, b from t where a = 2", p, q), p, q);
  console.log(selectInto(db, "select a, b from t where a = 77", p, q), p, q);
  try { selectInto(db, "select a from t", p, q); } catch (e) { console.log(e); }
  try { selectInto(db, "select a, b from t", p, q); } catch (e) { console.log(e); p; q; }
  console.log(p, q);
  try { selectInto(db, "select a, b from t", 3, q); } catch (e) { console.log(e); }
  try { execute(db, "insert into t values(:1)"); } catch (e) { console.log(e); }
  try { execute(db, "insert into t values(:1, :2)", [[1], 2]); } catch (e) { console.log(e); }
  try { execute(db, "insert into t values(:1, :3)", [[1, 2]]); } catch (e) { console.log(e); }
  try { select(db, "select * from t where a = :1"); } catch (e) { console.log(e); }
  try { select(db, "insert into t values(1)"); } catch (e) { console.log(e); }
  try { execute(db, "select 1"); } catch (e) { console.log(e); }
  try { execute(db, "selects 1"); } catch (e) { console.log(e); }
  try { select(db, "select :0"); } catch (e) { console.log(e); }
  try { select(db, "select :256"); } catch (e) { console.log(e); }
  try { select(db, "select :-"); } catch (e) { console.log(e); }
  try { select(db, "select :{[1]}"); } catch (e) { console.log(e); }
  try { select(3, "select 1"); } catch (e) { console.log(e); }
  try { select(db, 3); } catch (e) { console.log(e); }
  try { select(db, "select * from nothere"); } catch (e) { console.log(e); }
  try { execute(db, "insert into nothere values(1)"); } catch (e) { console.log(e); }
  try { execute(db, "insert into nothere values(:x)"); } catch (e) { console.log(e); }
  try { execute(db, "insert into nothere values(:1)", [1]); } catch (e) { console.log(e); }
  try { execute(db, "insert into t values(1)", 5); } catch (e) { console.log(e); }
  console.log(select(db, "select '10:30', 'a::b', x'41', :{null}, :{undefined}, :{1e-11}, :{3.0}, :{true} from t where a = 1"));
  try { select(db, "(select 1)"); } catch (e) { console.log(e); }
  closeDb(db, "commit");
  try { select(db, "select 1"); } catch (e) { console.log(e); }
}
