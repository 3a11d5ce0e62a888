// In a zone with daylight saving, local fields in summer are summer time (not standard time
// shifted by an hour), and the UTC statics, UTC getters and zone words do not depend on the
// offset in force now.
var summer, winter;
function main() {
  summer = new Date(2024, 6, 1, 12, 0, 0);
  winter = new Date(2024, 0, 1, 12, 0, 0);
  check([
    "summer", "winter", "summer.getTime()", "winter.getTime()", "summer.getUTCHours()", "winter.getUTCHours()",
    "summer.toUTCString()", "new Date('2024-07-01 12:00:00')", "Date.UTC(2024, 6, 1)", "Date.UTC(2024, 0, 1)",
    "new Date('Mon, 1 Jul 2024 10:00:00 GMT')", "new Date('Mon, 1 Jan 2024 10:00:00 GMT')",
    "new Date(new Date(2024, 6, 1, 8).toUTCString())", "new Date(2024, 0, 31, 12).setMonth(6)"
  ]);
}
