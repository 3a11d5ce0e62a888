// Every error of the Hash methods, with its code and message.
var o = {a: 1};
function nop() {}
function check(label, f) {
  try { f(); console.log(label, "no error"); } catch (e) { console.log(label, e.name, e.message); }
}
function main() {
  check("unknown method", function () { o.values(); });
  check("keys with an argument", function () { o.keys(1); });
  check("get without key", function () { o.get(); });
  check("set with one", function () { o.set("a"); });
  check("set with three", function () { o.set("a", 1, 2); });
  check("forEach without function", function () { o.forEach(); });
  var empty = function (v, k, h) {};
  check("forEach with three", function () { o.forEach(empty, 1, 2); });
  check("get Integer key", function () { o.get(1); });
  check("has Float key", function () { o.has(1.5); });
  check("set Array key", function () { o.set([1], 1); });
  check("delete Object key", function () { o.delete({}); });
  check("forEach two parameters", function () { o.forEach(function (v, k) {}); });
  check("forEach four parameters", function () { o.forEach(function (v, k, h, x) {}); });
  check("forEach not a function", function () { o.forEach(1); });
  check("forEach default first", function () { o.forEach(function (v = 1, k, h) {}); });
  check("forEach default second", function () { o.forEach(function (v, k = 1, h) {}); });
  check("forEach default third", function () { o.forEach(function (v, k, h = 1) {}); });
  check("toString of a function member", function () { ({f: nop}).toString(); });
  console.log("object unchanged", o.toString());
}
