// new Date and Date(...) from the clock, a time value, a text and components, with every
// error the constructor raises. Runs in UTC.
function main() {
  var now = new Date();
  console.log("clock", typeof now, now.getFullYear() >= 2024, Date().getTime() > 1704067200000);
  check([
    "new Date(1500)", "new Date(1500).getTime()", "new Date(-999).getTime()", "new Date(-1000)", "new Date(1.5e12)",
    "new Date(-1.5)", "new Date(true)", "new Date(null)", "new Date([1])",
    "new Date(2024, 0)", "new Date(99, 11, 31)", "new Date(2024, 12, 1)", "new Date(2024, 0, 15, 25, 61, 61)",
    "Date(2024, 0, 15, 10, 30, 5, 7)", "new Date(2024, 0, 1, 0, 0, 0, 1500)",
    "new Date(1969, 0, 1)", "new Date(2024, 0, 0)", "new Date(3001, 0)", "new Date(2024, -1)", "new Date(2024, '1')",
    "new Date(2024, 0.5)", "new Date('2024-01-15 10:30:00')", "new Date('nonsense')",
    "new Date(2106, 1, 7, 6, 28, 15).getTime()", "new Date(2106, 1, 7, 6, 28, 16)", "new Date(4294967296000.0)",
    "new Date(1e300)", "new Date(2024, 0, 1, 2147483647)", "new Date(2024, 2147483647)",
    "new Date(2024, 0, 2147483647)"
  ]);
}
