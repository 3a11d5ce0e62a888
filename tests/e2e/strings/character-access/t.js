// charAt and charCodeAt select characters whose byte length the first byte fixes; length
// counts bytes.
function main() {
  check([
    "'aあb'.length", "'aあb'.charAt(1)", "'aあb'.charCodeAt(1)", "'aあb'.charAt(2)",
    "'aあb'.charAt()", "'aあb'.charCodeAt()", "'aあb'.charAt(1.0)", "'aあb'.charAt('1')",
    "'aあb'.charAt(-1)", "'aあb'.charAt(3)", "'aあb'.charCodeAt(3)", "'aあb'.charCodeAt(-1)",
    "''.charAt(0)", "''.charCodeAt(0)", "'é'.charCodeAt(0)", "'€x'.charCodeAt(0)",
    "'a😀'.charAt(1).length", "'a😀'.charCodeAt(1)",
    "'ab'.charAt(0, 1)"
  ]);
}
