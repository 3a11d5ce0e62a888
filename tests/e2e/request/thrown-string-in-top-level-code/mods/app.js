throw "top level";
function main() {}
