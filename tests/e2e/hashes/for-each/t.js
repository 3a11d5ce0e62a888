// forEach: value, key as a String and the object itself, per pair in pair order, with
// thisArg as this; callbacks that change the object or raise.
var g = {a: 1, b: "two", c: [3]};
var seen = "";
function Bag() { this.m = 1; }
function Pairs() { this.p = {}; this.p.x = [1, 2]; this.p.y = {z: "deep"}; this.p.w = "last"; }
function main() {
  g.forEach(function (v, k, h) { console.log(k, typeof k, v, h === g, this); });
  var show_this = function (v, k, h) { console.log("this", this); };
  g.forEach(show_this, {t: 1});
  g.forEach(function (v, k, h) { if (h.length < 5) h.set("n" + h.length, h.length); seen += k; });
  console.log("added members are visited", seen, g.toString());
  seen = "";
  g.forEach(function (v, k, h) { seen += k; h.delete("b"); });
  console.log("deleted members are not", seen, g.toString());
  seen = "";
  g.forEach(function (v, k, h) { seen += k + v; h.clear(); });
  console.log("cleared in the first call", seen, g.toString());
  g = (new Pairs()).get("p");
  g.forEach(function (v, k, h) { g = null; var junk = new Bag(); console.log("holder dropped", k, v, h.toString()); });
  console.log("after", g);
  g = {x: [1, 2], y: {z: "deep"}};
  var r = g.forEach(function (v, k, h) { return v; });
  console.log("result", r);
  try {
    g.forEach(function (v, k, h) { h.set("after", 1); if (k == "y") throw "stop at " + k; });
  } catch (e) { console.log("caught", e, g.toString()); }
  try {
    g.forEach(function (v, k, h) { h.delete(k); nosuch(); });
  } catch (e) { console.log("raised", e.name, g.toString()); }
  var callback = function (v, k, h) { seen = k; };
  (new Bag()).forEach(callback);
  console.log("temporary receiver", seen);
  ({q: 1}).forEach(function (v, k, h) { seen = v + k; });
  console.log("function literal", seen);
}
