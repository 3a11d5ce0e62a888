// Error and Exception make the same error values: no code, a text code or an Integer code.
function main() {
  show("Error('m', 42)", Error("m", 42));
  show("Exception('m', 42)", Exception("m", 42));
  show("Error('m')", Error("m"));
  show("Error('m', 'E7')", Error("m", "E7"));
  show("Error('', -1)", Error("", -1));
  show("new Error('n', 5)", new Error("n", 5));
  show("new Exception('n')", new Exception("n"));
  var e = Error("boom", 9);
  show("e.name", e.name);
  show("e.message", e.message);
  show("typeof e", typeof e);
  show("e.toString()", e.toString());
  show("message from an expression", Error("a" + 1, 2 * 3));
  try { throw Exception("thrown", "T1"); } catch (x) { show("thrown and caught", x); show("its name", x.name); }
  try { Error("m", 1.5); } catch (x) { show("Error('m', 1.5) raises", x); }
  try { Error(5); } catch (x) { show("Error(5) raises", x); }
  try { Exception(null, 1); } catch (x) { show("Exception(null, 1) raises", x); }
  try { new Error("m", [1]); } catch (x) { show("new Error('m', [1]) raises", x); }
}
