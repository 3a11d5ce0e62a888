// Every construct whose Operation holds raw words or names lists of its own: loops, try,
// switch, calls and their arguments, defaults, literals, templates and declarations.
var total = 0, label = "sum";
var LIMIT = 4;

function add(a, b = 10) { return a + b; }

function pick(kind) {
    var r = "none";
    switch (kind) {
    case "a": r = "first"; break;
    case "b":
    case "c": r = "second or third"; break;
    default: r = "other";
    }
    return r;
}

function count_to(n) {
    var seen = "";
    switch (n) {
    case 1: seen = seen + "one ";
    case 2: seen = seen + "two "; break;
    case LIMIT - 1: seen = seen + "three ";
    }
    return seen + "!";
}

function guarded(n) {
    var log = "";
    try {
        if (n > 1) throw "big " + n;
        log = log + "small;";
    } catch (e) {
        log = log + "caught " + e + ";";
    } finally {
        log = log + "done";
    }
    return log;
}

function only_finally() {
    var s = "";
    try { s = "body"; } finally { s = s + "+finally"; }
    return s;
}

function loops() {
    const start = "";
    let out = start;
    var i = 0;
    for (; i < 3;) i = i + 1;
    out = out + i + ";";
    for (var a = 0, b = 10; a < LIMIT; a++, b--) {
        if (a == 1) continue;
        total = total + a * b;
    }
    out = out + total + ";";
    for (const x of ["p", "q", "r", "s"]) {
        if (x == "s") break;
        out = out + x;
    }
    for (let k in {one: 1, two: 2}) out = out + "," + k;
    for (var c of "xyz") out = out + c;
    return out;
}

// Never called: its Operations are only placed, as the runtime lacks these constructs.
function unused(db) {
    var made = new Thing(1, db, "two");
    var rows = select(db, "select 1");
    execute(db, "delete from t", [1]);
    return parseInt("12", 10) + made + rows;
}

function main(who) {
    sendToFront("loops", loops());
    sendToFront("calls", [add(1, 2), add(5), add(add(1), 3)]);
    sendToFront("switch", [pick("a"), pick("c"), pick("z"), count_to(1), count_to(3), count_to(9)]);
    sendToFront("try", [guarded(1), guarded(7), only_finally()]);
    let point = {x: total + 1, y: [who, name, LIMIT * 2], label: label + "!"};
    sendToFront("object", point);
    sendToFront("template", `hello ${who} from ${name}`);
    var n = 0;
    while (n < 5) n++;
    do { n = n - 2; } while (n > 0);
    sendToFront("rest", (n == -1 ? "odd" : "even") + " " + typeof point + " " + !n);
    return 0;
}
