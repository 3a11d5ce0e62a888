// Which binding each name reaches: the innermost block's, then outer blocks', then the
// frame's parameters and locals, then the globals; a callee never sees its caller's locals.
var x = "global x";
function callee() { return x; }
function count_down(n) { var mine = n; if (n > 0) count_down(n - 1); return mine; }
function makes_global() { fresh = "made inside"; return typeof fresh; }
function catch_shadows() {
  var e = "outer e";
  try { throw "thrown"; } catch (e) { e = e + " caught"; console.log("catch variable", e); }
  return e;
}
function blocks() {
  var x = "frame x";
  {
    let x = "block x";
    {
      let x = "inner x";
      console.log("innermost block", x, callee());
    }
    console.log("outer block", x);
  }
  return x;
}
function loop_lets() {
  var seen = "";
  for (let v = 0; v < 3; v++) {
    let w = v * 10;
    { let v = "shadow"; seen += v.length; }
    seen += "," + v + ":" + w + ";";
  }
  return seen + typeof v;
}
function const_in_block() {
  const c = 1;
  { let c = 2; c = 3; console.log("let over const", c); }
  try { c = 5; } catch (err) { console.log("const kept", err.name, c); }
}
function eval_var() { eval("var from_eval = 'eval local'"); return from_eval; }
function main() {
  console.log("blocks then frame", blocks());
  console.log("callee sees global", callee());
  console.log("recursion keeps each frame", count_down(3));
  console.log("global created in a function", makes_global(), fresh);
  console.log("after catch", catch_shadows());
  console.log("loop lets", loop_lets());
  const_in_block();
  console.log("eval declares a local", eval_var(), typeof from_eval);
}
