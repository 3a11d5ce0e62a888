function main() {
  try { openDb("sqlite", "  ", "t.db"); } catch (x) { console.log(x); }
  try { openDb("sqlite", "/no/such/libsqlite.so", "t.db"); } catch (x) { console.log(x); }
  try { openDb("sqlite", "/lib/x86_64-linux-gnu/libc.so.6", "t.db"); } catch (x) { console.log(x); }
  var db = openDb("sqlite", " /usr/lib/x86_64-linux-gnu/libsqlite3.so.0 ", "t.db");
  console.log("bound at last", db);
}
