// Members holding functions are called as methods with this bound to the object; other
// members of a method's name leave the built-in method in place.
var log = "";
var o = {
  n: 5,
  get: function (k) { return "member get " + k + " " + this.n; },
  echo: function (x) { return x; },
  add: function (a, b = 10) { return a + b; },
  count: function () { return this.keys().length; },
  self: function () { return this; }
};
var plain = {get: 1, has: "no", a: 2};
var once = null;
function Once() { this.n = "kept"; this.run = run_once; }
function run_once() {
  once = null;
  this.delete("run");
  var junk = ["j" + 1, {j: 2}];
  return "ran " + this.n + " " + this.toString();
}
function main() {
  console.log("member get", o.get("a"));
  console.log("built-in get", plain.get("a"), plain.get("get"), plain.has("has"));
  var back = o.echo("s" + 1);
  var later = "t" + 2;
  console.log("argument handed back", back, later, o.echo([1, 2]), o.echo(o.n + 1));
  console.log("defaults", o.add(1), o.add(1, undefined), o.add(1, 2), o.add(1, 2, 3));
  console.log("this is the object", o.count(), o.self() === o);
  o.n = 7;
  console.log("member sees changes", o.get(1));
  o.get = "not a function";
  console.log("built-in get again", o.get("get"));
  var bad = {boom: function () { throw "thrown"; }, f: function (x) { this.x = x; return x * 2; }};
  try { bad.boom(); } catch (e) { console.log("throw from member", e); }
  console.log("member sets this.x", bad.f(4), bad.x);
  once = new Once();
  console.log("member drops itself and its object", once.run(), once);
}
