function f() { { { return 1; } } }
f();
let x = 1;
