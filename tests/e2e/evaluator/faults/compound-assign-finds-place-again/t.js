function grow(o) { for (var i = 0; i < 30; i++) o["m" + i] = i; return "b"; }
function shrink_list(l) { l[0] = 0; return "y"; }
function main() {
  var o = {v: "a"};
  o.v += grow(o);
  console.log("member after growth", o.v, o.length);
  var k = [1, 2];
  k[9] = "x";
  k[9] += grow(o);
  console.log("keyed element", k[9]);
  var l = ["s"];
  l[0] += shrink_list(l);
  console.log("element", l);
}
