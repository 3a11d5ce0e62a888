// A Date sent to the front end: alone, inside an Array and inside an Object, as the
// CountedText of its text, with the milliseconds once they are set.
function main() {
  var d = new Date(2024, 0, 15, 10, 30, 5);
  sendToFront("day", d);
  d.setMilliseconds(7);
  sendToFront("stamp", d);
  sendToFront("list", [d, 1]);
  sendToFront("hash", {when: d});
  return 0;
}
