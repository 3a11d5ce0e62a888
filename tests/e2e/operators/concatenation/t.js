var g = "";
var seen = "";
function grab() {
  seen = g;
  return "!";
}
function reset() {
  g = "other";
  return "?";
}
function main() {
  var s = "ab";
  var t;
  var i;
  // A String grown in place while another name shares it: the other name keeps its text.
  s = s + "cd";
  t = s;
  s = s + "ef" + 1 + 2.5 + null;
  show("shared", t + "|" + s);
  // Grown many times over: every step's text is kept.
  s = "";
  for (i = 0; i < 300; i++) {
    s = s + (i % 10);
  }
  show("grown", s.length + " " + s.substring(0, 12) + " " + s.substring(288));
  // The String joined with itself.
  s = "xy";
  s = s + "z";
  s = s + s + s;
  show("self", s);
  // A later operand that reads the variable sees the text before the run.
  g = "start";
  g = g + "-";
  g = g + "mid" + grab() + "end";
  show("read", seen + "|" + g);
  // A later operand that reassigns the variable: the run still joins the first text.
  g = "keep";
  g = g + "-";
  g = g + reset() + "tail";
  show("reassigned", g);
  // A type that + does not take stops the run before later operands run.
  s = "a";
  s = s + "b";
  seen = "none";
  try { s = s + "c" + [1] + grab(); } catch (e) { show("refused", e.name + " " + seen + " " + s); }
  // Numbers first, then texts.
  show("numbers first", 1 + 2 + "x" + 3 + 4);
  // A const String is never changed.
  const k = "const";
  try { k = k + "x"; } catch (e) { show("const", e.name + " " + k); }
  // Elements and members through +=.
  var a = ["p"];
  var o = { m: "q" };
  var b = a;
  a[0] += "1";
  a[0] += "2";
  o.m += "3";
  show("+=", a[0] + " " + b[0] + " " + o.m);
  t = a[0];
  a[0] += "z";
  show("+= shared", t + " " + a[0]);
}
