// The getters of a Date's local fields, the lookup of method names as substrings of the
// padded table (first column wins), and the name and count errors of methods and statics.
var d;
function main() {
  d = new Date(2024, 1, 29, 23, 59, 58, 999);
  check([
    "d.getFullYear()", "d.getMonth()", "d.getDate()", "d.getDay()", "d.getHours()", "d.getMinutes()",
    "d.getSeconds()", "d.getMilliseconds()", "d.getTime()", "d.getTimezoneOffset()", "typeof d.getTime()",
    "d.Time()", "d.String()", "d.Month()", "d.Day()", "d.UTCMilli()", "d.JSON()", "d.toString()",
    "d.foo()", "d.getdate()", "d.getDate(1)", "d.setDate()", "d.setHours(1, 2, 3, 4, 5)", "d.setMonth(1, 2, 3)",
    "d.toString(1)", "Date.now(1)", "Date.parse()", "Date.UTC()", "Date.UTC(2024, 0, 1, 0, 0, 0, 0, 0)",
    "Date.nope()", "Date.p()", "Date.UT(2024)", "Date.now() % 1000", "Date.now() > 1704067200000",
    "Date.UTC(2024, 12, 1)", "Date.UTC(99)", "Date.UTC(1969)", "Date.UTC(2024, 0, 0)", "Date.UTC(3001)",
    "Date.UTC(2024, -1)", "Date.UTC(2024, 0, 1, 0, 0, 0, 1500)", "Date.UTC(2024, 2147483647)"
  ]);
}
