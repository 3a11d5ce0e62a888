// split, replace and replaceAll with text patterns; a String pattern is used as written.
function main() {
  check([
    "'a,b,'.split(',')", "'xyz'.split('')", "'aあb'.split('')", "''.split('')", "''.split()", "'ab'.split()",
    "''.split(',')", "'a,b'.split(',', 0)", "'a,b,c'.split(',', 2)", "'xyz'.split('', 2)", "'a,b'.split(',', -1)",
    "'a,b'.split(',', 1.5)", "'a1b1c'.split(1)", "'a,b'.split('x')", "',,'.split(',')",
    "'x-y-z'.replace('-', '$1')", "'abc'.replace('', '-')", "'abc'.replace('x', '-')", "'aaa'.replace('a', 'bb')",
    "'abc'.replace('b', 1)", "'abc'.replace(1, 'x')",
    "'aab'.replaceAll('a', '')", "'aa'.replaceAll('a', '')", "'abd'.replaceAll('', '-')", "'aaa'.replaceAll('aa', 'x')",
    "'aあaあ'.replaceAll('あ', 'い')", "'abc'.replaceAll('x', 'y')", "'abc'.replaceAll('b', null)", "'abc'.replaceAll(null, 'x')",
    "'abc'.replace('b')", "'abc'.split(',', 1, 2)"
  ]);
}
