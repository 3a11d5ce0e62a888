var counter = 0;
function bump() { counter++; return counter; }
function none() { return; }
function noreturn() { var t = 1; }
function retundef() { return undefined; }
function defaults(a, b = a + 1, c = b * 2) { return [a, b, c]; }
function zero() { return "zero"; }
function fact(n) { if (n <= 1) return 1; return n * fact(n - 1); }
function local_hides() { var counter = "local"; return counter; }
function pick(a) { return a; }
function callback(f, v) { return f(v); }
function main() {
  console.log("calls", none(), noreturn(), retundef());
  console.log("defaults", defaults(1), defaults(1, 5), defaults(1, undefined, 0), defaults(0));
  zero(bump(), bump());
  console.log("extra arguments not evaluated", counter);
  pick(bump(), bump());
  console.log("one argument evaluated", counter);
  console.log("recursion", fact(10));
  console.log("local hides global", local_hides(), counter);
  var inc = function (x) { return x + 1; };
  console.log("function value", callback(inc, 41));
  console.log();
  console.error("to error", 1);
  console.log("toString", (5).toString(), typeof (5).toString(), (1.5).toString());
  var f = pick;
  console.log("method on function", f.anything(1), "end");
  try { console.info("x"); } catch (e) { console.log(e.name, e.message); }
  try { (5).toFixed(1); } catch (e) { console.log(e.name, e.message); }
  try { nofunction(); } catch (e) { console.log(e.name, e.message); }
  try { Hash(1); } catch (e) { console.log(e.name, e.message); }
  try { Math.maximum(1, 2); } catch (e) { console.log(e.name, e.message); }
  try { "abc".toString(); } catch (e) { console.log(e.name, e.message); }
  try { [1].plus(2); } catch (e) { console.log(e.name, e.message); }
  try { ({a: 1}).values(); } catch (e) { console.log(e.name, e.message); }
  try { Object.values({}); } catch (e) { console.log(e.name, e.message); }
  console.log("converters without arguments", Number(), String(), typeof String());
  return "end";
}
