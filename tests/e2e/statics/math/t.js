// The Math statics give NaN for operands of the wrong kind and never raise for them.
var one = 1;
var half = 2.5;
var nan = Number.parseFloat("NaN");
function main() {
  check([
    "Math.abs(-5)", "Math.abs(-2147483647 - 1)", "Math.abs(-2.5)", "Math.abs(null)", "Math.abs('3')",
    "Math.floor(null)", "Math.floor(undefined)", "Math.floor('2')", "Math.floor(-2.5)", "Math.floor(7)",
    "Math.ceil(1.2)", "Math.ceil(1e20)", "Math.ceil(-0.5)", "Math.trunc(-2.7)", "Math.trunc(2.7)",
    "Math.round(2.5)", "Math.round(-2.5)", "Math.round(2.4)", "Math.round(nan)",
    "Math.pow(2, 10)", "Math.pow(2, -1)", "Math.pow(2, 31)", "Math.pow(0, -1)", "Math.pow(-8, 0.5)",
    "Math.pow(-2, -1)", "Math.pow(2.0, 2)", "Math.pow(5, 0)", "Math.pow('2', 2)", "Math.pow(-2, 3)",
    "Math.pow(2, 0.5)", "Math.pow(10, 10)",
    "Math.min(2, 1.0, 1)", "Math.max(1, '2')", "Math.max('2', 1)", "Math.min(3)", "Math.max(1, 3.5, 2)",
    "Math.max(nan, 1)", "Math.min(1, nan, 0)", "Math.abs(nan)", "Math.max(1, NaN)", "Math.max(1, 1.0)",
    "Math.abs(one + 1)", "Math.floor(half * 3)", "Math.max(one + 1, 0) + 1", "Math.trunc(one - 3)", "one",
    "Math.max()", "Math.pow(2)", "Math.abs(1, 2)", "Math.random(1)", "Math.sqrt(4)", "Math.PI()"
  ]);
  var r = Math.random();
  var inRange = true;
  for (var i = 0; i < 200; i++) {
    var x = Math.random();
    if (typeof x !== "number" || x < 0 || x > 1) inRange = false;
  }
  console.log("random in 0..1", inRange, typeof r);
}
