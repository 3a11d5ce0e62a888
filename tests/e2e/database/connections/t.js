function main() {
  var lib = "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0";
  var db = openDb("SQLite", lib, "t.db");
  console.log("opened", db, db instanceof Connection);
  closeDb(db, "C");
  var e = openDb("oracle", "", "t.db");
  closeDb(e);
  try { closeDb(e); } catch (x) { console.log(x); }
  try { openDb("sql", lib, "t.db"); } catch (x) { console.log(x); }
  try { openDb("", lib, "t.db"); } catch (x) { console.log(x); }
  try { openDb("sqlite", 3, "t.db"); } catch (x) { console.log(x); }
  var d = openDb("sqlite", lib, "t.db");
  try { closeDb(d, "commits"); } catch (x) { console.log(x); }
  try { closeDb(d, 5); } catch (x) { console.log(x); }
  try { closeDb(5); } catch (x) { console.log(x); }
  closeDb(d, "");
  try { openDb("sqlite", lib, "nodir/t.db"); } catch (x) { console.log(x); }
  var all = [];
  for (var i = 0; i < 16; i++) all.push(openDb("sqlite", lib, "t.db"));
  try { openDb("sqlite", lib, "t.db"); } catch (x) { console.log(x); }
  closeDb(all[3], "r");
  all[3] = openDb("sqlite", lib, "t.db");
}
