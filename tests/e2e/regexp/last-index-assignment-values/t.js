// What an assignment to lastIndex gives back is the value assigned, alive while the next
// values are made (the field keeps only the number): =, +=, -=, |=, ++ and -- each way.
function main() {
  var re = /a/g;
  console.log([(re.lastIndex = 20 + 1), 1 + 2, 3 + 4]);
  console.log([(re.lastIndex += 5), 1 + 2, 3 + 4]);
  console.log([(re.lastIndex -= 6), 1 + 2, 3 + 4]);
  console.log([(re.lastIndex |= 64), 1 + 2, 3 + 4]);
  console.log([++re.lastIndex, 1 + 2, 3 + 4]);
  console.log([re.lastIndex++, 1 + 2, 3 + 4], " ", re.lastIndex);
  console.log([--re.lastIndex, 1 + 2, 3 + 4]);
  var i;
  for (i = 0; i < 3000; i++) {
    re.lastIndex = i + 1;
    re.lastIndex++;
  }
  console.log(re.lastIndex);
}
