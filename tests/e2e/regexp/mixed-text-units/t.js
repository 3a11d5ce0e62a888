// exec and match over subjects whose text is plain ASCII, has other characters before,
// inside or after the match, or holds a zero byte: the matched texts, captures and
// positions come out in the subject's own characters.
function main() {
  var z = String.fromCharCode(0);
  var subjects = ["key=value;", "ké=välue;", "key=vé;x", "€key=value", "key=value€", "ab" + z + "key=v;", "key=v" + z + "w;"];
  var re = /(\w+|ké)=([^;]*);?/;
  for (var i = 0; i < subjects.length; i++) {
    var m = re.exec(subjects[i]);
    console.log(i, " ", m);
    if (m !== null)
      console.log(i, " ", m[1].length, " ", m[2].length, " ", m["index"], " ", m["indices"]);
  }
  console.log("a€b€c".match(/€(.)/), " ", "x1y22z".match(/(\d+)z/));
}
