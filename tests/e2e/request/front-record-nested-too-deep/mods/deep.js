// x comes from the request: 1001 Arrays, each holding the next. A value nested deeper than
// 1000 containers, or one that holds itself, raises 1215 before any record of it is written.
function main() {
    var a = [1];
    a.push(a);
    var o = {k: 1};
    o.self = o;
    try { sendToFront("x", x); } catch (e) { sendToFront("deep", e.name); }
    try { sendToFront("a", a); } catch (e) { sendToFront("cycle", e.name); }
    try { sendToFront("o", [o]); } catch (e) { sendToFront("object", e.name); }
    sendToFront("after", [2, [3]]);
}
