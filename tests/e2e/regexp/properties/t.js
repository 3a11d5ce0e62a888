// The RegExp properties (a part of a name selects its column), lastIndex as a place that
// assignments and ++ write, toString, and RegExp(...) / new RegExp(...) built from texts.
function main() {
  var all = /a/gimsy, none = /a/;
  console.log(all.flags, " ", none.flags, " ", /a/u.unicode, " ", none.unicode);
  console.log(all.dotAll, all.global, all.ignoreCase, all.multiline, all.sticky);
  console.log(none.dotAll, none.global, none.ignoreCase, none.multiline, none.sticky);
  console.log(all.source, " ", /(?<y>\d{4})-[a-c]+/.source, " ", all.toString(), " ", none.toString());
  console.log(none.g, " ", none.Index, " ", none.Cas, " ", none.ource);
  var r = RegExp('a+', 'g');
  console.log(r, " ", r.flags, " ", r.source, " ", r.exec('baa')["index"], " ", r.lastIndex);
  r.lastIndex = 3;
  console.log(r.lastIndex, " ", r.Index);
  r.lastIndex++;
  r.lastIndex += 2;
  console.log(r.lastIndex);
  r.lastIndex = 'x';
  console.log(r.lastIndex);
  var n = new RegExp('(b)(?<c>c)', 'iy');
  console.log(n, " ", n.flags, " ", n.exec('BC'));
  var text = "q+";
  console.log(RegExp(text).test('qqq'), " ", RegExp('\\d', '').flags);
}
