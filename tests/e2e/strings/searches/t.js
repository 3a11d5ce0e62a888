// indexOf and lastIndexOf take any value's text; includes, startsWith and endsWith take a
// String and a numeric position. Positions and results count characters.
function main() {
  check([
    "'aあb'.indexOf('b')", "'x12'.indexOf(12)", "'abc'.indexOf('')", "'abc'.indexOf('', 9)",
    "'abc'.indexOf('', -4)", "'abab'.indexOf('b', 2)", "'abab'.indexOf('ab', 3)", "'あいう'.indexOf('う', 1)",
    "'abc'.indexOf('c', 99)", "'null'.indexOf(null)", "'a[1,2]'.indexOf([1, 2])", "'abc'.indexOf('b', '1')",
    "'abc'.indexOf('b', 1.0)", "'aaa'.lastIndexOf('aa')", "'aaaa'.lastIndexOf('aa')", "'abcabc'.lastIndexOf('c', 4)",
    "'abcabc'.lastIndexOf('a', 0)", "'abc'.lastIndexOf('')", "'abc'.lastIndexOf('', 1)", "'abc'.lastIndexOf('x')",
    "'あいあい'.lastIndexOf('あ')", "'abc'.lastIndexOf('a', null)",
    "'abc'.includes('c')", "'abc'.includes('a', 1)", "'abc'.includes('c', 2.9)", "'abc'.includes('', 99)",
    "'abc'.includes('a', -5)", "'abc'.includes('b', '0')", "'abc'.includes(1)",
    "'abc'.startsWith('ab')", "'abc'.startsWith('bc', 1)", "'abc'.startsWith('c', 9)", "'abc'.startsWith('', 9)",
    "'abc'.startsWith('a', [])", "'abc'.startsWith(null)",
    "'aあb'.endsWith('あb')", "'abc'.endsWith('b', 2)", "'abc'.endsWith('c', 2)", "'abc'.endsWith('abc', 99)",
    "'abc'.endsWith('a', 'x')", "'abc'.endsWith('', 'x')", "'abc'.endsWith('abcd')", "'abc'.endsWith(7)",
    "'abc'.includes()", "'abc'.indexOf('a', 1, 2)"
  ]);
}
