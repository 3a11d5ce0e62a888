// slice raises for positions that are no Integers; substr and substring take them as 0.
function main() {
  check([
    "'aあb'.slice(1)", "'abc'.slice(-10)", "'abc'.slice(1, -1)", "'abc'.slice(2, 1)", "'abc'.slice(5)",
    "'abc'.slice(0, 99)", "'abc'.slice(-2, -1)", "'abc'.slice(1.5)", "'abc'.slice(0, 'x')", "'abc'.slice('x', 'y')",
    "'abcd'.substr(1, 2)", "'abc'.substr(-2)", "'abc'.substr('1')", "'abc'.substr(1, 'x')", "'abc'.substr(5)",
    "'abc'.substr(-9, 2)", "'abc'.substr(1, 99)", "'abc'.substr(1, -1)", "'あいう'.substr(1, 1)",
    "'aあb'.substring(2, 0)", "'abc'.substring(1)", "'abc'.substring(1, 1)", "'abc'.substring(-5, 99)",
    "'abc'.substring(1.5, 2)", "'abc'.substring(2, null)", "'abc'.substr()", "'abc'.slice(1, 2, 3)"
  ]);
}
