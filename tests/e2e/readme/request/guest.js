function main(who) {
  sendToFront("who", who);
  sendToFront("n", count);
  sendToFront("price", price);
  sendToFront("flag", true);
  sendToFront("flagText", "true");
  sendToFront("nothing", undefined);
  sendToFront("empty", "");
  sendToFront("book", book);
  alertToFront("saved");
  var db = openDb("sqlite", "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0", ":memory:");
  execute(db, "create table g (name text, n integer)");
  execute(db, "insert into g values ('ann', 2)");
  selectToFront(db, "rows", "select name, n from g");
  selectHashToFront(db, "named", "select name, n from g");
}
