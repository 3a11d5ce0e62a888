function main() {
  // A connection waits a bounded time for a lock held by another process.
  var db = openDb("sqlite", "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0", "t.db");
  console.log(select(db, "select * from pragma_busy_timeout"));
}
