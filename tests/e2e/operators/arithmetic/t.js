function main() {
  var big = 2147483647;
  var seven = "7";
  var sevenf = "7.0";
  var c = "";
  show("2147483647 + 1", big + 1);
  show("65536 * 65536", 65536 * 65536);
  show("2147483647 - -1 - 1", big - -1 - 1);
  show("7 / 2", 7 / 2);
  show("7.0 / 2", 7.0 / 2);
  show("'7' / 2", seven / 2);
  show("'7.0' / 2", sevenf / 2);
  show("-7 / 2", -7 / 2);
  show("-7 % 3", -7 % 3);
  show("7 % -3", 7 % -3);
  show("5.5 % 2", 5.5 % 2);
  show("2 ** -1", 2 ** -1);
  show("2 ** 0.5", 2 ** 0.5);
  show("2 ** 3 ** 2", 2 ** 3 ** 2);
  show("'' - 1", "" - 1);
  show("' 12' - 2", " 12" - 2);
  show("'0x10' - 1", "0x10" - 1);
  show("10 - '3.0'", 10 - "3.0");
  show("1 + 'x'", 1 + "x");
  show("'x' + 2.0", "x" + 2.0);
  show("null + 'x'", null + "x");
  show("undefined + undefined", undefined + undefined);
  show("1 + 2 + 'x'", 1 + 2 + "x");
  show("'x' + 1 + 2", "x" + 1 + 2);
  show("8 / 3 / 2", 8 / 3 / 2);
  show("7 - 1.5 - 0.5", 7 - 1.5 - 0.5);
  show("6 & 3 & 2", 6 & 3 & 2);
  show("1 | 2 | 4", 1 | 2 | 4);
  show("7 ^ 1 ^ 2", 7 ^ 1 ^ 2);
  show("-1 >>> 0", -1 >>> 0);
  show("-1 >>> 1", -1 >>> 1);
  show("1 << 33", 1 << 33);
  show("-8 >> 1", -8 >> 1);
  show("~5", ~5);
  try { c = 5 / 0; } catch (e) { show("5 / 0", e.name); }
  try { c = 5.0 / 0; } catch (e) { show("5.0 / 0", e.name); }
  try { c = 5 % 0; } catch (e) { show("5 % 0", e.name); }
  try { c = true + 1; } catch (e) { show("true + 1", e.name); }
  try { c = "5 " - 1; } catch (e) { show("'5 ' - 1", e.name); }
  try { c = [1] - 1; } catch (e) { show("[1] - 1", e.name); }
  try { c = 1.5 & 1; } catch (e) { show("1.5 & 1", e.name); }
  try { c = 1 & 1 & 1.5; } catch (e) { show("1 & 1 & 1.5", e.name); }
  try { c = 1.5 << 1; } catch (e) { show("1.5 << 1", e.name); }
  try { c = 1 << "1"; } catch (e) { show("1 << '1'", e.name); }
  try { c = 1 << -1; } catch (e) { show("1 << -1", e.name); }
  try { c = ~1.5; } catch (e) { show("~1.5", e.name); }
  try { c = 1 % [] ; } catch (e) { console.log(e); }
  1 / 0;
}
