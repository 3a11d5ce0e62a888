// return, throw and a nested if inside case bodies end their statement at their own semicolon.
function pick(x) {
    switch (x) {
    case 1: return "one";
    case 2: if (x > 1) return "two"; break;
    case 3: throw "three";
    default: return "many";
    }
    return "after";
}
function main() {
    console.log(pick(1), pick(2), pick(4));
    try { pick(3); } catch (e) { console.log("caught", e); }
    var r = [];
    for (var i = 0; i < 3; i++) { switch (i) { case 0: r[i] = "a"; break; case 1: r[i] = "b"; continue; default: r[i] = "c"; } }
    console.log(r);
}
