function main() {
  var db = openDb("sqlite", "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0", "m.db");
  console.log(select(db, "select :{1, 2}"));
  try { select(db, "select :{1; 2}"); } catch (e) { console.log("not caught here", e); }
}
