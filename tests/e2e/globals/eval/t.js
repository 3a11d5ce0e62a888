// eval compiles its String, runs it in the caller's scope and gives the last statement's value.
var g = 10;
function scope(p) {
  var local = 2;
  show("eval('p + local + g')", eval("p + local + g"));
  eval("local = local * 100; g = g + 1");
  show("local after eval", local);
  show("g after eval", g);
  return eval("if (p > 0) return 'returned from eval'; 'not returned'");
}
function loop() {
  var seen = "";
  for (var i = 0; i < 5; i++) {
    eval("if (i == 1) continue; if (i == 3) break; seen += i");
  }
  return seen;
}
function main() {
  show("eval('1;2;3')", eval("1;2;3"));
  show("eval('')", eval(""));
  show("eval(' ;; ')", eval(" ;; "));
  show("eval(\"'lit'\")", eval("'lit'"));
  show("eval('[1, 2]')", eval("[1, 2]"));
  var got = eval("var made = 7; made");
  show("eval('var made = 7; made')", got);
  show("made after eval", made);
  show("eval('{ 5; }')", eval("{ 5; }"));
  show("eval in an expression", 1 + eval("2 * 3"));
  show("nested eval", eval("eval('4 + 4')"));
  show("scope(1)", scope(1));
  show("scope(0)", scope(0));
  show("loop()", loop());
  var text = "";
  for (var i = 0; i < 255; i++) text += " ";
  show("255 bytes", eval(text) === text);
  try { eval(text + " "); } catch (e) { show("256 bytes raise", e); }
  try { eval(5); } catch (e) { show("eval(5) raises", e); }
  try { eval(null); } catch (e) { show("eval(null) raises", e); }
  try { eval("undefinedFunction()"); } catch (e) { show("a raise inside eval", e); }
  try { eval("throw 'thrown in eval'"); } catch (e) { show("a throw inside eval", e); }
}
