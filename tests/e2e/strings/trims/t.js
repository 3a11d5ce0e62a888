// The trim family drops TAB, LF, CR and SPACE; a temporary receiver is trimmed in its own
// storage, a held one is copied and stays as it was.
var held = "  x  ";
var controls = decodeURIComponent("%09%0Aa%0D");
var others = decodeURIComponent("%0Ba%0C");
var wide = decodeURIComponent("%E3%80%80a");
function main() {
  check([
    "'   '.trim()", "''.trim()", "controls.trim()", "' a b '.trimStart()", "' a b '.trimEnd()",
    "' a b '.trimLeft()", "' a b '.trimRight()", "others.trim().length", "wide.trim().length",
    "(' q' + ' ').trim()", "(' q' + ' ').trim().length", "(' q' + ' ').trimEnd() + '|'",
    "held.trim()", "held", "held.trimStart() + '|'", "held.trimEnd() + '|'", "held.length", "'a'.trim(1)"
  ]);
}
