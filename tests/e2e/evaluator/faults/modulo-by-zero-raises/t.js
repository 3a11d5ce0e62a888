function show(label, f) {
  try { console.log(label, f()); } catch (e) { console.log(label, e.name, e.message); }
}
function main() {
  show("5 % 0", function () { return 5 % 0; });
  show("5.5 % 0", function () { return 5.5 % 0; });
  show("'5' % '0'", function () { return "5" % "0"; });
  show("7 % 2 % 0", function () { return 7 % 2 % 0; });
  show("x %= 0", function () { var x = 5; x %= 0; return x; });
  show("o.x %= 0.0", function () { var o = {x: 5}; o.x %= 0.0; return o; });
  show("5 / 0", function () { return 5 / 0; });
  show("5 % -0.5", function () { return 5 % -0.5; });
}
