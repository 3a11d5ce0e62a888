function main() {
  var k = [1];
  k[3] = 3;
  try { k[16777216] = "lost"; } catch (e) { console.log("beyond 24 bits", e.name, e.message); }
  try { var v = k[16777217]; } catch (e) { console.log("read beyond", e.name); }
  k[16777215] = "last";
  console.log("largest index", k[16777215], k[0]);
  var o = {};
  var long = "";
  for (var i = 0; i < 256; i++) long += "a";
  var longer = long + "b";
  o[long] = 1;
  o[longer] = 2;
  console.log("long keys", o[long], o[longer]);
  for (var key in o) console.log("key", key.length);
}
