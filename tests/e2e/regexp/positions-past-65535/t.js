// Searches, captures and backreferences keep their positions in subjects longer than 65535
// units.
function main() {
  var filler = "-".repeat(70000);
  var m = /(\d+)x/.exec(filler + "12x");
  console.log(m["index"], " ", m["indices"][1], " ", m[1]);
  var twice = /(\w)\1/.exec(filler + "ab" + "cc");
  console.log(twice["index"], " ", twice[0], " ", twice["indices"]);
  var g = /(a)/g;
  g.lastIndex = 69999;
  var r = g.exec(filler + "a");
  console.log(r["indices"], " ", g.lastIndex);
  console.log((filler + "zz").search(/z/), " ", (filler + "yy").replace(/(y)$/, "[$1]").substr(70000));
}
