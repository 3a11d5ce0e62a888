var count = 3;
function main(who) {
    console.log("main " + who + " " + name + " " + greeting);
    sendToFront("answer", count * 14);
    sendToFront("list", [1, [2, "x"]]);
    alertToFront("careful");
    return 0;
}
function fails() {
    var a = 1;
    return a / 0;
}
function throws_text() { throw "no such row"; }
function caught() {
    try { fails(); } catch (e) { alertToFront(e); }
}
