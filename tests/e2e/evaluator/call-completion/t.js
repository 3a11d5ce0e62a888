// Returns that leave a call from inside loops, a switch, try/finally and blocks; conditions
// of every kind of value; a function replaced while it runs, before and after its count
// saturates in deep recursion.
function in_loop(n) { for (var i = 0; i < 10; i++) { while (true) { if (i == n) return "loop " + i; break; } } return "none"; }
function in_switch(k) { switch (k) { case 1: return "one"; case 2: var t = "two"; return t; default: break; } return "other"; }
function in_try(log) { try { return "try"; } finally { log.push("finally"); } }
function in_catch() { try { throw 1; } catch (e) { return "caught " + e; } }
function finally_wins() { try { return "try"; } finally { return "finally"; } }
function in_block(x) { { let y = x * 2; if (y > 2) { return y; } } return 0 - x; }
function truth(v) { if (v) return "T"; return "F"; }
function loop_truth(v) { var n = 0; while (v && n < 2) n++; for (; v && n < 4;) n++; return n; }
function pair(a, b) { return a + ":" + b; }
function depth(n) { return n == 0 ? 0 : 1 + depth(n - 1); }
function once(n) { once = null; return n + 1; }
function deep(n) { if (n == 0) { deep = "gone"; return "bottom"; } return deep(n - 1); }
function main() {
    console.log(in_loop(3), in_loop(20), in_switch(1), in_switch(2), in_switch(3));
    var log = [];
    console.log(in_try(log), log.length, log[0], in_catch(), finally_wins(), in_block(2), in_block(1));
    var values = [true, false, 0, 1, -1, 0.0, -0.0, 0.5, NaN, "", "0", null, undefined, [], [0], {}, {a: 1}];
    var t = "";
    for (var i = 0; i < values.length; i++)
        t += truth(values[i]) + loop_truth(values[i]) + (values[i] ? "y" : "n") + (values[i] && 1 ? "a" : "b") + " ";
    console.log(t);
    console.log(pair(pair(1, 2), pair(3, pair(4, 5))), depth(300));
    console.log(once(1), typeof once);
    console.log(deep(40), deep);
}
