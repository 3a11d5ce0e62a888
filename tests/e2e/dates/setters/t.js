// Each setter on a fresh Date of 31 January 2024 10:30:05.007 (UTC): the returned time value
// and the Date after it, or the error; a setter that raises leaves the Date as it was.
var d;
function fresh() { d = new Date(2024, 0, 31, 10, 30, 5, 7); }
function check(cases) {
  for (var i = 0; i < cases.length; i++) {
    var c = cases[i];
    fresh();
    try { console.log(c, eval(c), d); } catch (e) { console.log(c, e, d); }
  }
}
function main() {
  check([
    "d.setFullYear(2025)", "d.setFullYear(2025, 1)", "d.setFullYear(2025, 1, 3)", "d.setFullYear(1969)",
    "d.setFullYear(2024.0)", "d.setFullYear(3000)", "d.setFullYear(2147483647)",
    "d.setMonth(1)", "d.setMonth(12)", "d.setMonth(1, 3)", "d.setMonth(-1)", "d.setMonth(0, 0)", "d.setMonth('1')",
    "d.setDate(1)", "d.setDate(32)", "d.setDate(0)", "d.setDate(2147483647)", "d.setDate(null)",
    "d.setHours(25)", "d.setHours(-1)", "d.setHours(1, 2, 3, 4)", "d.setHours(10, 0, 0, 1000)", "d.setHours('1')",
    "d.setHours(2147483647)", "d.setHours(-2147483648)",
    "d.setMinutes(90)", "d.setMinutes(0, -1)", "d.setMinutes(1, 2, 999)", "d.setMinutes(1, 2, -1)", "d.setMinutes(1.5)",
    "d.setSeconds(0)", "d.setSeconds(75, 1)", "d.setSeconds(0, 1000)", "d.setSeconds(true)",
    "d.setMilliseconds(999)", "d.setMilliseconds(0)", "d.setMilliseconds(1000)", "d.setMilliseconds(-1)",
    "d.setMilliseconds(5.0)",
    "d.setTime(86400000)", "d.setTime(1500)", "d.setTime(86400000.0)", "d.setTime(2147483647000)",
    "d.setTime(2147483648000)", "d.setTime(-1000)", "d.setTime(1e300)", "d.setTime('0')"
  ]);
}
