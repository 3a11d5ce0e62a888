function main() {
  console.log("never");
  var r = /a{3,2}/;
}
