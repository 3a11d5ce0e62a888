// Method names are found as substrings of the padded name text: "match" and "matchAll" select
// str_match and str_matchAll, "toString" is no String method.
function main() {
  check([
    "'ab'.at('c')", "'ab'.Of('b')", "'ab'.UpperCase()", "'ab'.toString()", "'ab'.nosuch()",
    "'ab'.match(',')", "'ab'.matchAll(',')", "'ab'.search('b')", "'ab'.str_match()", "'ab'.split('', 1, 2)",
    "'ab'.charAt(1, 2)", "'ab'.concat()", "'ab'.trim(1)", "'ab'.localeCompare(1, 2, 3, 4)", "'ab'.replace('a', 'b', 'c')"
  ]);
}
