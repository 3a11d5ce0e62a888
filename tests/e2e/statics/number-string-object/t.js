// The Number, String and Object statics.
var dense = [5, 6, 7];
var hash = {b: 1, a: 2, b: 3};
var keyed = [1, 2];
function main() {
  keyed[5] = 3;
  keyed["x"] = 4;
  check([
    "Number.parseInt('  -0x1F  ')", "Number.parseInt('0x1F', 16)", "Number.parseInt('12abc')", "Number.parseInt('z', 36)",
    "Number.parseInt('abc')", "Number.parseInt(12.9)", "Number.parseInt('5', 37)", "Number.parseFloat(' 3.5e2x')",
    "Number.parseFloat(7)", "Number.parseFloat('x')", "Number.isInteger(2.0)", "Number.isInteger(5)",
    "Number.isInteger(2.5)", "Number.isInteger('2')", "Number.isInteger(2.00000000001)", "Number.isInteger(2.0001)",
    "Number.isInteger(1e300)", "Number.isInteger(null)", "Number.isInteger(Number.parseFloat('NaN'))", "Number.isInteger(Number.parseFloat('1e400'))",
    "Number.parseInt()", "Number.parseInt('1', 2, 3)", "Number.parseFloat('1', 2)", "Number.isNaN(1)", "Number.Int('7')",
    "String.fromCharCode(65, 233)", "String.fromCharCode(65, 233).length", "String.fromCharCode(0x3042, 0x20AC)",
    "encodeURIComponent(String.fromCharCode(0xD800))", "String.fromCharCode(0x10000)", "String.fromCharCode(-1)",
    "String.fromCharCode(65.0)", "String.fromCharCode('A')", "String.fromCodePoint(0x10000).length",
    "encodeURIComponent(String.fromCodePoint(0x1F600))", "String.fromCodePoint(0x110000)", "String.fromCodePoint(-1)",
    "String.fromCodePoint(null)", "String.fromCodePoint(0x7F, 0x80, 0x7FF, 0x800, 0xFFFF).length",
    "String.fromCharCode(0).length", "String.fromCharCode()", "String.raw('x')", "String.fromCharCode(72, 105) + '!'",
    "Object.keys(dense)", "Object.keys([])", "Object.keys(hash)", "Object.keys({})", "Object.keys('abc')",
    "Object.keys(5)", "Object.keys(null)", "Object.keys()", "Object.keys(dense, hash)", "Object.values(hash)",
    "Object.keys(hash).length", "Object.keys(keyed)", "Object.keys(keyed)[2] + 1", "keyed", "Object.keys({x: [1]})[0] + '!'"
  ]);
}
