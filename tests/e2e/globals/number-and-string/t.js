// Number and String as calls, with new, and as converters of every kind of value.
function main() {
  var minus = "-12";
  show("Number('-12')", Number(minus));
  show("Number('+7')", Number("+7"));
  show("Number('1.5')", Number("1.5"));
  show("Number('-1.5e2')", Number("-1.5e2"));
  show("Number('0x1f')", Number("0x1f"));
  show("Number('-0x1f')", Number("-0x1f"));
  show("Number('')", Number(""));
  show("Number('4294967295')", Number("4294967295"));
  show("Number('4294967296')", Number("4294967296"));
  show("Number(7)", Number(7));
  show("Number(2.5)", Number(2.5));
  show("Number()", Number());
  show("Number(1, side())", Number(1, side()));
  show("sides", sides);
  show("new Number('8')", new Number("8"));
  show("new Number", new Number);
  show("typeof Number('3')", typeof Number("3"));
  show("Number(x) + 1", Number(minus) + 1);
  var cases = ["12 ", " 12", "12abc", "abc", "1,5", "--1"];
  for (var c of cases) {
    try { show("Number('" + c + "')", Number(c)); } catch (e) { show("Number('" + c + "') raises", e); }
  }
  try { Number(null); } catch (e) { show("Number(null) raises", e); }
  try { Number(undefined); } catch (e) { show("Number(undefined) raises", e); }
  try { Number([1]); } catch (e) { show("Number([1]) raises", e); }
  show("String(12)", String(12));
  show("String(1.5)", String(1.5));
  show("String('s')", String("s"));
  show("String(null)", String(null));
  show("String(undefined)", String(undefined));
  show("String(true)", String(true));
  show("String([1, 'a'])", String([1, "a"]));
  show("String({k: 'v'})", String({k: "v"}));
  show("String(Error('m', 3))", String(Error("m", 3)));
  show("String()", String());
  show("new String(5)", new String(5));
  show("new String", new String);
  show("String(1) + 1", String(1) + 1);
  try { String(main); } catch (e) { show("String(main) raises", e); }
}
var sides = 0;
function side() { sides++; return 0; }
