// Failing searches over long texts, exec loops over one String, and searches of Strings of
// equal length made one after another: the results are those of a search from scratch.
function main() {
  var words = "";
  for (var i = 0; i < 3000; i++) words = words + "abc" + (i % 7) + " ";
  console.log(/[a-z]+@[a-z]+\.com/.test(words), " ", /[a-z]+\d@/.exec(words), " ", /\w+(?=#)/.exec(words));
  console.log(/[a-z]+\d\s(?!x)q/.test(words), " ", (words + "a@b.com").search(/[a-z]+@[a-z]+\.com/));
  var re = /(\w+)\s/g, n = 0, sum = 0, last = null;
  while (true) {
    var m = re.exec(words);
    if (m === null) break;
    n++; sum = sum + m["index"]; last = m[1];
  }
  console.log(n, " ", sum, " ", last, " ", re.lastIndex);
  var seen = "";
  for (var k = 0; k < 6; k++) {
    var t = "x" + (k % 3) + "y" + k;
    seen = seen + t.search(/\d/) + t.replace(/(\d)y/i, "[$1]") + t.split(/y/)[1] + ",";
  }
  console.log(seen);
  var upper = "ABC aBc abc";
  console.log(upper.str_match(/abc/gi), " ", upper.str_match(/abc/g), " ", upper.str_match(/ABC/gi));
}
