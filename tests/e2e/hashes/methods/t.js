// One line per call: the method, its result and the object afterwards.
var o = {a: "x", b: 1};
function show(label, result) { console.log(label, result, o.toString()); }
function main() {
  show("toString", o.toString());
  show("toString empty", ({}).toString());
  show("toString nested", ({s: "q", n: null, t: true, f: 1.5, l: [1, "y"], h: {i: 2}}).toString());
  show("keys", o.keys());
  show("keys empty", ({}).keys());
  show("get String", o.get("a"));
  show("get missing", o.get("zz"));
  show("get name", o.get(undefined));
  show("has", o.has("b"));
  show("has missing", o.has("nothere"));
  show("set new", o.set("c", [1, 2]));
  show("set existing keeps place", o.set("a", "y"));
  show("set name key", o.set(true, 3));
  show("get name key", o.get("true"));
  show("delete middle", o.delete("b"));
  show("delete missing", o.delete("b"));
  show("member read after delete", o.c);
  var got = o.get("c");
  got[0] = 9;
  show("get gives the member itself", o.get("c"));
  var k = o.keys();
  k[0] = "changed";
  show("keys are copies", k);
  show("substring ear selects clear", o.ear());
  o.set("a", 1);
  show("substring Each selects forEach", o.Each(function (v, k, h) { console.log("each", k, v); }));
  show("Stringclear selects toString", o.Stringclear());
  show("ys selects keys", o.ys());
  show("clear", o.clear());
  show("set after clear", o.set("d", 4));
  show("length", o.length);
}
