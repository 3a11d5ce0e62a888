function main(n) { console.log("main", n); }
function other() { console.log("other"); }
