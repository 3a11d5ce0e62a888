// A lead byte that claims more bytes than the String has left makes a character that ends at
// the String's end: nothing is read past it.
var s = decodeURIComponent("a%E3");
var t = decodeURIComponent("%F0%9F");
var u = decodeURIComponent("x%C3");
function main() {
  check([
    "s.length", "encodeURIComponent(s.charAt(1))", "s.charCodeAt(1)", "s.charAt(2)",
    "s.indexOf('b')", "s.lastIndexOf('a')", "encodeURIComponent(s.slice(1))", "encodeURIComponent(s.substr(1, 5))",
    "encodeURIComponent(s.substring(1, 9))", "s.endsWith('a')", "encodeURIComponent(s.padEnd(4, 'z'))",
    "encodeURIComponent(s.padStart(3, t))", "t.length", "t.charCodeAt(0)", "encodeURIComponent(t.charAt(0))",
    "u.split('').length", "encodeURIComponent(u.split('')[1])", "u.charCodeAt(1)", "encodeURIComponent(u.toUpperCase())"
  ]);
}
