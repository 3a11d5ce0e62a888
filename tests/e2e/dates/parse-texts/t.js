// The numeric and textual date texts: what parses (as local time here, UTC) and what raises
// 5505, 5510 or 5515; Date.parse gives the time value.
function check(cases) {
  for (var i = 0; i < cases.length; i++) {
    var c = cases[i];
    try { console.log(c, eval(c)); } catch (e) { console.log(c, e); }
  }
}
function main() {
  check([
    "Date('2024-01-15 10:30:00')", "Date('  2024/1/5 9:05:07.25')", "Date('20240115T10:30:00Z')",
    "Date('2024-01-15T10:30:00.5Z')", "Date('2024-01-15T10:30:00.500')", "Date('2024-01-15T10:30:00.1234')",
    "Date('2024-01-15T10:30:00+05:00')", "Date('2024-1-15 10:30:00')", "Date('2024-02-30 24:00:00')",
    "Date('2024-01-15 10:30')", "Date('2024-01-15')", "Date('2024/1/5T9:05:00')", "Date('2024-01/15 10:00:00')",
    "Date('2024-01-15T10:30:5x')", "Date('2024-01-15 10:30:00.x')", "Date('2024-01-15 10:30:00.5+09:00')",
    "Date('2O24-01-15 10:30:00')", "Date('1969-12-31 23:59:59')", "Date('2024-00-15 10:00:00')",
    "Date('2024-01-00 10:00:00')", "Date('202')", "Date('20')", "Date('2')", "Date('')",
    "Date('Jan 15 2024 10:30:00')", "Date('Mon, 15 Jan 2024 10:30:00 GMT')", "Date('Sun, 15 Jan 2024 10:00:00')",
    "Date('15 January 2024 10:30 UTC+09:00')", "Date('1 Jan 2024 00:00:00 GMT-03:30')", "Date('Sept 3, 2024, 7:05:09')",
    "Date('Janu 15 2024 10:00:00')", "Date('Jan 15 24 10:00:00')", "Date('Jan 15 124 10:00:00')",
    "Date('Jan 15 2024 10 GMT')", "Date('Jan 15 2024 10:00:00.25 UTC')", "Date('Jan 15 2024')",
    "Date('jan 15 2024 10:00:00')", "Date('JAN 15 2024 10:00:00')", "Date('Monday 15 Jan 2024 10:00:00')",
    "Date('Mon Tue 15 2024 10:00:00')", "Date('Jan 15 2024 10:00:00Z')", "Date('Jan 15 2024 10:00:00 PST')",
    "Date('Jan 15 2024 10:00:00 GMT+9')", "Date('Jan 0 2024 10:00:00')", "Date('Jan 15 1969 10:00:00')",
    "Date('Jan')", "Date('Jan 1')",
    "Date.parse('2024-01-15 10:30:00.007')", "Date.parse('1 Jan 1970 00:00:00 GMT+0100')", "Date.parse(5)",
    "Date.parse('x')"
  ]);
}
