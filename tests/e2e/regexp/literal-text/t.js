function main() {
  console.log(/a*?b+?c{2,}d{2,5}?e{3}f??/);
  console.log(/x/gimsy, /abc[x-z]/i);
  console.log(/[a-e][a-d][\da-z][\s]/, /(?<year>\d{4})-(?:a|b)c/);
  var list = [/x(?=y)/, /\d(?!y)/, /(?<=y)x/, /a\.b\/c/];
  console.log(list);
  var r = 1 + 2 / 3 / 1;
  console.log(r);
}
