var g = {};
function reader() { var v = g.missing; var w = g["other"]; return "k"; }
function main() {
  var a = {};
  var b = {};
  a[b.c] = 1;
  a[reader()] = 2;
  console.log("index expressions create nothing", a, b, g);
  var arr = [1];
  arr[arr.length] = 2;
  console.log("chain still creates", arr);
}
