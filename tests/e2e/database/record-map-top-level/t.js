var db = openDb("sqlite", "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0", "m.db");
var sum = 0;
execute(db, "create table t(a)"); execute(db, "insert into t values(4), (5)");
record_map(db, "select a from t", "sum += %1");
console.log("top level", sum);
function main() {}
