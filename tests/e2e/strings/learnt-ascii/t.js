// Character positions stay right when a text that was all ASCII grows a character of more
// than one byte in its own storage, and for texts holding a NUL byte or bytes above 127.
function main() {
  var s = "abc" + "d";
  console.log(s.indexOf("d"), s.charAt(3), s.substring(1, 3));
  s = s + "あ" + "x";
  console.log(s.indexOf("x"), s.charAt(4), s.charAt(5), s.substring(4), s.lastIndexOf("x"));
  s += "y";
  console.log(s.indexOf("y"), s.slice(-2), s.substr(5, 1));
  var t = "ab" + "é" + "cd";
  console.log(t.indexOf("c"), t.charAt(3), t.substring(2, 4));
  var z = String.fromCharCode(97, 0, 98);
  console.log(z.length, z.indexOf("b"), z.charAt(2));
  var w = ("  ab" + "あ" + "c  ").trim();
  console.log(w.indexOf("c"), w.charAt(2));
}
