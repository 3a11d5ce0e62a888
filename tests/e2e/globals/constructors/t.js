// new: the built-in constructors by name, and script constructors with their own `this`.
function Point(x, y = 5) { this.x = x; this.y = y; }
function Seven() { this.lost = 1; return 7; }
function Bare() { this.a = 1; return; }
function ReturnsUndefined() { this.b = 2; return undefined; }
function ReturnsThis() { this.c = 3; return this; }
function Other() { this.d = 4; return {e: 5}; }
function Counter(n) { this.n = n; this.next = n + 1; }
function Keeper() { this.k = 1; kept = this; }
function NoArgs() { this.called = true; }
function sideEffect() { sideEffects++; return 1; }
var kept = null;
var sideEffects = 0;
var notAFunction = 3;
function main() {
  var p = new Point(1, 2);
  show("new Point(1, 2)", p);
  show("typeof", typeof p);
  show("instanceof Point", p instanceof Point);
  show("instanceof Counter", p instanceof Counter);
  show("instanceof Hash", p instanceof Hash);
  show("default parameter", new Point(9));
  show("new Seven()", new Seven());
  show("return without value", new Bare());
  show("return of undefined", new ReturnsUndefined());
  show("return this", new ReturnsThis());
  var o = new Other();
  show("returned Object", o);
  show("its typeof", typeof o);
  show("member of a new Object", new Counter(4).next);
  show("new NoArgs", new NoArgs);
  show("unused arguments", new NoArgs(sideEffect(), sideEffect()));
  show("side effects", sideEffects);
  var k = new Keeper();
  k.k = 2;
  show("the kept this", kept);
  show("Number", new Number("12"));
  show("Integer", new Integer("12.7"));
  show("Float", new Float(3));
  show("Integer without argument", new Integer);
  show("Float without argument", new Float());
  show("String", new String(2.5));
  show("Array", new Array(1, "b", [2]));
  show("Array without argument", new Array());
  show("Error", new Error("m", "C"));
  try { new notAFunction(); } catch (e) { show("new of a non-Function raises", e); }
  try { new Missing(1); } catch (e) { show("new of an unknown name raises", e); }
  try { new Hash(); } catch (e) { show("new Hash() raises", e); }
  try { new Array(main); } catch (e) { show("new Array(main) raises", e); }
}
