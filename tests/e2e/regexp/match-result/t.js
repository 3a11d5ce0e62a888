// The MatchResult of exec: matched and captured texts (as written, under option i too),
// positions in UTF-16 units, the indices and the named groups.
function main() {
  var m = /(\d+)-(?<m>\d+)/.exec('x12-34');
  console.log(m);
  console.log(m[0], " ", m[1], " ", m[2], " ", m["index"], " ", m["input"]);
  console.log(m["indices"]["groups"], " ", m["indices"]["length"], " ", m["indices"][2]);
  console.log(/abc/i.exec('xAbC'));
  console.log(/(?<w>b)(?<v>C)/i.exec('abcd'));
  console.log(/é(.)/.exec('aéü€z'));
  console.log(/x*/.exec('abc'));
  console.log(/a|(b)c/.exec('zbc'));
  var r = /(\w)(\d)/g;
  var subject = 'a1b2';
  var first = r.exec(subject);
  var second = r.exec(subject);
  console.log(first, " ", second);
}
