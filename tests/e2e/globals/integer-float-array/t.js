// Integer, Float and Array as calls: conversions, deep copies and their errors.
function main() {
  show("Integer(2.9)", Integer(2.9));
  show("Integer(-2.9)", Integer(-2.9));
  show("Integer('42')", Integer("42"));
  show("Integer(7)", Integer(7));
  show("Integer()", Integer());
  show("Integer(1e20)", Integer(1e20));
  show("Float(3)", Float(3));
  show("Float('2.5')", Float("2.5"));
  show("Float(1.25)", Float(1.25));
  show("Float()", Float());
  show("Integer(x) + 1", Integer("4") + 1);
  show("Array(5)", Array(5));
  show("Array()", Array());
  show("Array(1, 'a', 2.5)", Array(1, "a", 2.5));
  var inner = [1, [2, 3]];
  var copy = Array(inner, {k: inner});
  inner[0] = 99;
  show("deep copies", copy);
  show("the source", inner);
  var e = Error("m", 1);
  var shared = Array(e, e);
  show("error values in an Array", shared);
  try { Array(null); } catch (x) { show("Array(null) raises", x); }
  try { Array(undefined); } catch (x) { show("Array(undefined) raises", x); }
  try { Array(1, main); } catch (x) { show("Array(1, main) raises", x); }
  try { Array([true]); } catch (x) { show("Array([true]) raises", x); }
  try { Integer([1]); } catch (x) { show("Integer([1]) raises", x); }
  try { Integer(null); } catch (x) { show("Integer(null) raises", x); }
  try { Float({}); } catch (x) { show("Float({}) raises", x); }
}
