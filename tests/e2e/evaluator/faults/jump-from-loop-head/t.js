function main() {
  var i;
  for (i = 0; i < 3 || break; i++) { }
  console.log("break in a for condition", i);
  var seen = "";
  for (let j = 0; j < 5 || break; j++ && (j != 2 || continue;)) { seen += j; }
  console.log("continue in a for update", seen);
  let outer = "kept";
  for (let k = 0; k < 2; k++) { let inner = k; }
  console.log("scope after", outer, typeof inner);
}
