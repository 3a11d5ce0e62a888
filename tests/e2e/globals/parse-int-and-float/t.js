// parseInt and parseFloat over Strings and the text of other values; NaN where no number starts.
function main() {
  show("parseInt('  -0x1F  ')", parseInt("  -0x1F  "));
  show("parseInt('0x1F', 16)", parseInt("0x1F", 16));
  show("parseInt('1F', 16)", parseInt("1F", 16));
  show("parseInt('12abc')", parseInt("12abc"));
  show("parseInt('z', 36)", parseInt("z", 36));
  show("parseInt('Z', 36)", parseInt("Z", 36));
  show("parseInt('abc')", parseInt("abc"));
  show("parseInt(12.9)", parseInt(12.9));
  show("parseInt(-7)", parseInt(-7));
  show("parseInt('5', 37)", parseInt("5", 37));
  show("parseInt('5', 1)", parseInt("5", 1));
  show("parseInt('5', '10')", parseInt("5", "10"));
  show("parseInt('101', 2)", parseInt("101", 2));
  show("parseInt('102', 2)", parseInt("102", 2));
  show("parseInt('+\\t42')", parseInt("+\t42"));
  show("parseInt('0x')", parseInt("0x"));
  show("parseInt('4294967297')", parseInt("4294967297"));
  show("parseInt('')", parseInt(""));
  show("parseInt(null)", parseInt(null));
  show("parseInt([3, 4])", parseInt([3, 4]));
  show("parseInt()", parseInt());
  show("parseInt('12') + 1", parseInt("12") + 1);
  show("parseFloat(' 3.5e2x')", parseFloat(" 3.5e2x"));
  show("parseFloat(7)", parseFloat(7));
  show("parseFloat('x')", parseFloat("x"));
  show("parseFloat('-.5')", parseFloat("-.5"));
  show("parseFloat('1e400')", parseFloat("1e400"));
  show("parseFloat('\\t2.25\\t')", parseFloat("\t2.25\t"));
  show("parseFloat(2.5)", parseFloat(2.5));
  show("parseFloat('') ", parseFloat(""));
  try { parseInt(main); } catch (e) { show("parseInt(main) raises", e); }
  try {
    var s = main;
    var f = 1 +   parseFloat(s);
  } catch (e) { show("parseFloat(s) raises at the word parseFloat", e); }
}
