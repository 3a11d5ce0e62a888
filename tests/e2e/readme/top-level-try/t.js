try { x = 5 % 0; } catch (e) { x = 0; }
function main() { console.log(x); }
