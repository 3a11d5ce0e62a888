// The String methods over regular expressions, a table per method: String and RegExp
// patterns, empty receivers, empty matches, option i letters, limits and placeholders.
// Each case is evaluated and printed with its result.
var TABLES = [
  ["replace",
   "'x-y-z'.replace('-', '$1')", "'a.b'.replace('.', '[$&]')", "'ab'.replace('', '-')", "'ab'.replace('x', '-')",
   "'2024-01'.replace(/(\\d+)-(\\d+)/, '$2/$1')", "'ab'.replace(/b/, '$1')", "'ab'.replace(/(?<k>b)/, '<$<k>>')",
   "'ab'.replace(/(?<k>b)/, '<$<z>>')", "'ab'.replace(/(b)/, '\\\\$1|$&|$$|$`|$\\'|$')", "'ab'.replace(/(b)/, '$<k')",
   "'baa'.replace(/a*/, 'x')", "'bAa'.replace(/a+/i, '<$1>')", "'bAa'.replace(/(a+)/i, '<$1>')", "''.replace(/a/, 'b')",
   "'abcdefghijkl'.replace(/(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)/, '$12$11$1')", "'ab'.replace(/(a)/g, 'x')",
   "'あいう'.replace(/い/, '$&')", "'aXa'.replace(/(?<n>x)/i, '$<n>$<n>')"],
  ["replaceAll",
   "'aab'.replaceAll('a', '')", "'aa'.replaceAll('a', '')", "'abd'.replaceAll('', '-')", "'aaa'.replaceAll('aa', 'b')",
   "'a-b'.replaceAll('-', '$1')", "'baa'.replaceAll(/a*/g, 'x')", "'aXbx'.replaceAll(/x/gi, '-')",
   "'a1b22'.replaceAll(/(\\d+)/g, '[$1]')", "'aa'.replaceAll(/a/g, '')", "''.replaceAll(/a/g, 'x')",
   "'aab'.replaceAll(/a/gy, 'x')", "'aba'.replaceAll(/a/gy, 'x')", "'xaa'.replaceAll(/a*/g, '-')"],
  ["split",
   "'a,b,'.split(',')", "'xyz'.split('')", "''.split('')", "''.split()", "'ab'.split()", "'a,b'.split(',', 0)",
   "'a,b'.split(',', -1)", "'a,b,c'.split(',', 2)", "'aあb'.split('')", "'aあb'.split('', 2)", "'a1b'.split(1)",
   "'a1b2d'.split(/(\\d)/)", "'a1b2d'.split(/(\\d)/, 2)", "'a1b2d'.split(/\\d/, 2)", "'xAbx'.split(/ab/i)",
   "''.split(/,/)", "'a,'.split(/,/)", "'abc'.split(/x*/)", "'a12b'.split(/(\\d)(\\d)/)", "'a1b'.split(/(?<n>\\d)/)"],
  ["search",
   "'abd'.search('d')", "'abd'.search(/x?/)", "''.search('a')", "'xAB'.search(/b/i)", "'a.b'.search('.')",
   "'aあb'.search(/b/)", "'ab1'.search(1)", "'abc'.search(/c$/)", "'abc'.search(/^b/)"],
  ["str_match",
   "'ab'.str_match()", "'ab'.str_match(/x?/)", "'ab'.match('b')", "'xAb'.match(/(a)b/i)", "''.str_match(/a/)",
   "'axbX'.str_match(/x/gi)", "''.str_match(/a/g)", "'abc'.str_match(/x*/g)", "'aab'.str_match(/a*/g)",
   "'ab'.str_match(/z/g)", "'a1b22'.match(/\\d+/g)"],
  ["str_matchAll",
   "'a1b2'.str_matchAll(/[a-z](\\d)/g)", "'ab'.str_matchAll('x')", "''.str_matchAll(/a/g)", "'abab'.matchAll('b')",
   "'aXax'.matchAll(/(?<l>a)(x)/gi)", "'aaa'.str_matchAll(/a*/g)", "'xaa'.str_matchAll(/a*/g)"]
];
function main() {
  for (var t = 0; t < TABLES.length; t++) {
    console.log("-- " + TABLES[t][0]);
    for (var i = 1; i < TABLES[t].length; i++)
      console.log(TABLES[t][i] + " -> ", eval(TABLES[t][i]));
  }
  var wide = "";
  for (var k = 0; k < 600; k++) wide = wide + "€";
  var pieces = (wide + "," + wide + "," + wide).split(/,/);
  console.log("600 three-byte characters: ", pieces.length, " ", pieces[0] == wide, " ", pieces[1] == wide, " ",
              pieces[2] == wide, " ", pieces[0].length);
  var held = wide.replaceAll(/(€€)/g, "$1");
  console.log("replaceAll keeps them: ", held == wide, " ", wide.search(/€$/), " ", wide.str_matchAll(/€{300}/g).length);
}
