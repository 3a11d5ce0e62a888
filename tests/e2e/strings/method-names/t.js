// Method names are found as substrings of the padded name text; the pattern methods are not
// in the program yet and raise the String kind's name error.
function main() {
  check([
    "'ab'.at('c')", "'ab'.Of('b')", "'ab'.UpperCase()", "'ab'.toString()", "'ab'.nosuch()",
    "'ab'.match(',')", "'ab'.matchAll(',')", "'ab'.search('b')", "'ab'.str_match()", "'ab'.split('', 1, 2)",
    "'ab'.charAt(1, 2)", "'ab'.concat()", "'ab'.trim(1)", "'ab'.localeCompare(1, 2, 3, 4)", "'ab'.replace('a', 'b', 'c')"
  ]);
}
