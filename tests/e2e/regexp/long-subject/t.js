// Subjects and patterns too long for the buffers in the frame, and a matched text longer
// than the 8192-byte working buffer.
function main() {
  var run = "", ab = "";
  for (var i = 0; i < 2100; i++) { run = run + "€"; ab = ab + "ab"; }
  var m = /€+/.exec("x" + run + "y");
  console.log(m["index"], " ", m["indices"][0], " ", m[0] == run, " ", m[0].length);
  var long = RegExp("(" + ab + ")c", "g");
  var s = "z" + ab + "c" + ab;
  var r = long.exec(s);
  console.log(r["index"], " ", r["indices"][1], " ", r[1] == ab, " ", long.lastIndex);
  console.log(long.exec(s), " ", long.lastIndex, " ", long.test(s), " ", long.lastIndex);
}
