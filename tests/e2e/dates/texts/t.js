// The texts of a Date: value text (milliseconds only when set, never quoted, also inside
// containers), the text methods, and texts read back by the parser.
var d, e;
function main() {
  d = new Date(2024, 0, 5, 7, 8, 9);
  e = new Date(2024, 11, 25, 23, 0, 0, 7);
  console.log(d, [d, e], {when: e});
  console.log(String(e), e.toString(), typeof d);
  check([
    "d.toDateString()", "d.toISOString()", "d.toJSON()", "d.toString()", "d.toTimeString()", "d.toUTCString()",
    "e.toDateString()", "e.toISOString()", "e.toUTCString()", "new Date(1000).toISOString()",
    "new Date(d.toISOString())", "new Date(e.toUTCString())", "new Date(e.toString())", "new Date(d.toDateString())"
  ]);
}
