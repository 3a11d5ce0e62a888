function defaults(a, b = a + 1, c = a + b) { return [a, b, c]; }
var at_top = defaults(1);
console.log("top level", at_top);
{ console.log("in a block", defaults(2)); }
function main() { console.log("entry call", defaults(3), defaults(3, 0)); }
