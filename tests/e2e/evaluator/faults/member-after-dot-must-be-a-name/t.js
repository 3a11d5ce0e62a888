function main() {
  var a = {b: 1};
  a.1();
}
