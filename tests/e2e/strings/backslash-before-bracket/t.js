// A string literal that ends in an escaped backslash before a closing bracket loads: the
// bracket searches of the compiler see that the backslash pair escapes nothing after it.
function show(s) { console.log(s, " ", s.length); }
function main() {
  show("a\\)");
  show('\\}');
  if (true) { show("\\)\\}"); }
  show(["\\]", "x"][0]);
  var o = {k: "\\}"};
  show(o.k);
}
