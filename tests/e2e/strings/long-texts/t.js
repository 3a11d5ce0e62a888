// Texts longer than the methods' first buffers: every result comes back whole.
var wide = "あ".repeat(5000);
var ascii = "ab".repeat(3000);
function main() {
  check([
    "wide.length", "wide.toUpperCase().length", "ascii.toUpperCase().lastIndexOf('BA')", "wide.concat(wide, 1).length",
    "wide.padEnd(6000, 'xy').length", "wide.padStart(5003, 'xy').slice(0, 4)", "wide.slice(4990).length",
    "wide.substr(-3)", "wide.substring(4998, 99999)", "wide.lastIndexOf('あ')", "wide.lastIndexOf('ああ')",
    "wide.indexOf('あ', 4999)", "wide.split('').length", "wide.split('', 3)", "ascii.split('b').length",
    "wide.replaceAll('あ', 'ab').length", "ascii.replace('ba', '-').slice(0, 5)", "('  ' + wide + ' ').trim().length",
    "wide.endsWith('ああ', 5000)", "wide.startsWith('あ', 4999)", "wide.includes('い')", "wide.charCodeAt(4999)",
    "ascii.repeat(2).length", "wide.trim().length"
  ]);
}
