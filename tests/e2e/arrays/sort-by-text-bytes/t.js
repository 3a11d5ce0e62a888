// sort without a comparator orders the elements' texts by their unsigned bytes up to the
// first difference or the first zero byte, a text that ends first being the smaller, and
// keeps elements of equal texts in their order. The texts here differ before, at and after
// their eighth byte; z is a zero byte.
function main() {
  var z = String.fromCharCode(0);
  var a = ["abcdefghij", "abcdefgh", "abcdefghi", "abcdefgg", "abcdefgi", "abcdefghé",
           "abcdefghia", "abcdefgh" + z + "y", "abcdefgh" + z + "x", "a" + z + "c", "a" + z + "b",
           "a", "", "é", "ÿ", "z", "Z", "abcdefghij", "abcdefghijklmnopq", "abcdefghijklmnopp"];
  a.sort();
  for (var i = 0; i < a.length; i++)
    console.log(i, " ", a[i], " ", a[i].length);
  var mixed = ["10", 10, [10], 1.5, "1.5", "10" + z, "10", [1, 0], "1,0", 9];
  mixed.sort();
  console.log(mixed);
  var b = [];
  var x = 12345;
  for (var j = 0; j < 2000; j++) {
    x = (x * 1103 + 12345) % 1000003;
    b.push(j % 5 == 0 ? x % 1000 : "k" + (x % 400) + (j % 3 == 0 ? "abcdefgh" : ""));
  }
  b.sort();
  console.log(b.slice(0, 6), " ", b.slice(997, 1003), " ", b.slice(1994));
}
