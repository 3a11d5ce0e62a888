// concat, the case copies, padEnd, padStart and repeat make new Strings.
var held = "ab";
function main() {
  check([
    "'ab'.concat('c', 1, 2.5, null, [1, 'x'], {k: 'v'})", "''.concat('')", "'aあ'.concat('い')",
    "'aBcあ'.toUpperCase()", "'AbCÉ'.toLowerCase()", "'x'.toUpperCase(1)",
    "'ab'.padEnd(5)", "'ab'.padStart(5, 'xy')", "'ab'.padEnd(5, '')", "'ab'.padEnd(6, 'あい')",
    "'ab'.padStart(1)", "held.padEnd(2) === held", "'ab'.padEnd(-3)", "'ab'.padEnd(2.5)", "'ab'.padStart('5')",
    "'ab'.padEnd(4, 1)", "'ab'.padEnd(4, String.fromCharCode(0)) + '|'", "'ab'.padStart(3, String.fromCharCode(0, 65)) + '|'", "'ab'.padEnd(5, String.fromCharCode(67, 0, 68)).length", "'ab'.padStart(4, null)",
    "'ab'.repeat(0)", "'ab'.repeat(2.9)", "'あ'.repeat(3)", "''.repeat(5)", "'ab'.repeat(-1)",
    "'ab'.repeat(-0.5)", "'ab'.repeat('2')", "'ab'.repeat()", "'ab'.repeat(2147483647)",
    "'ab'.padEnd(2147483647).length",
    "'ab'.localeCompare('b')", "'ab'.localeCompare()"
  ]);
}
