// Zone-aware methods in a zone of TZ=NST3:30: the offset, the zone texts, the UTC fields, Date.UTC and texts with a zone.
var early, late;
function main() {
  early = new Date(2024, 0, 15, 3, 4, 5);
  late = new Date(2024, 0, 15, 22, 0, 0, 7);
  check([
    "early.getTimezoneOffset()", "late.getTimezoneOffset()", "early.toString()", "late.toTimeString()",
    "early.toUTCString()", "late.toUTCString()", "early.toISOString()",
    "early.getUTCFullYear()", "early.getUTCMonth()", "early.getUTCDate()", "early.getUTCDay()", "early.getUTCHours()",
    "early.getUTCMinutes()", "early.getUTCSeconds()", "late.getUTCDate()", "late.getUTCHours()", "late.getUTCMilliseconds()",
    "early.getTime()", "Date.UTC(2024, 0, 1)", "Date.UTC(2024, 0, 15, 3, 4, 5, 6)", "Date.UTC(70)",
    "new Date(0)", "new Date('Mon, 15 Jan 2024 01:00:00 GMT')", "new Date('Mon, 15 Jan 2024 01:00:00 GMT+0900')",
    "new Date('Mon, 15 Jan 2024 01:00:00 UTC-05:00')", "new Date('2024-01-15T10:30:00Z')",
    "new Date(early.toUTCString()).getTime() == early.getTime()", "new Date(late.toISOString())",
    "Date.parse('1970-01-01 00:00:00')"
  ]);
}
