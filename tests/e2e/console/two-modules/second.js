console.log("second sees", shared, first());
function main() { console.log("entry", shared); missing.member; }
