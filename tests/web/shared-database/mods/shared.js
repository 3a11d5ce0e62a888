var library = "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0";
function setup() {
    var db = openDb("sqlite", library, db_path);
    execute(db, "create table entries(client integer, n integer)");
    closeDb(db, "commit");
}
// One request of a client: a row added, then the latest hundred read back.
function add(client, n) {
    var db = openDb("sqlite", library, db_path);
    execute(db, "insert into entries values(:client, :n)");
    var rows = select(db, "select client, n from entries order by rowid desc limit 100");
    closeDb(db, "commit");
    sendToFront("rows", rows.length);
}
function count_rows() {
    var db = openDb("sqlite", library, db_path);
    console.log(select(db, "select count(*), count(distinct client * 1000 + n) from entries"));
    closeDb(db);
}
