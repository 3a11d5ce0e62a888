function main() {
  console.log("eval", eval("parseInt('1').toString()"));
  console.log("eval length", eval("encodeURI('a b').length"));
  console.log("eval sum", eval("parseFloat('1.5') + 1"));
  parseInt('7').toString();
  var n = 0;
  parseInt('2') + (n = 5);
  console.log("statement", n);
  eval("n = 8").toString();
  console.log("eval statement", n);
}
