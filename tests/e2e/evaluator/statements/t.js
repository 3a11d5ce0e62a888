var g = 1;
var h;
var g2 = g + 1, g3;
function show(label, v) { console.log(label, v); }
function main() {
  show("globals", [g, g2, g3, h]);
  var h = 5;
  show("var in function", h);
  {
    let a = 1;
    const b = 2;
    a = 3;
    show("let assigned", a + b);
  }
  show("after block", typeof a);
  show("if", (1 < 2) ? "yes" : "no");
  if (0) show("wrong", 1); else show("else", 2);
  show("and", 1 && "x");
  show("and false", 1 && 0 && undefinedCall());
  show("or", 0 || "");
  show("or true", 0 || 2 || undefinedCall());
  show("sequence", (1, 2, 3));
  show("empty group", ());
  show("template", `a${1+2}b${"c"}`);
  show("template escaped", `a\${x}b`);
  show("template empty", `<${}>`);
  switch (3) {
    case 1: show("case", 1);
    case 3: show("case", 3);
    case 4: show("case", 4); break;
    case 5: show("case", 5);
  }
  switch ("z") { case "a": show("no", 0); default: show("default", "z"); }
  switch (9) { case 1: show("no", 1); }
  var n = 0;
  switch (n) { case n++: show("case evaluated", n); break; case n++: show("wrong", n); }
  show("done", n);
}
