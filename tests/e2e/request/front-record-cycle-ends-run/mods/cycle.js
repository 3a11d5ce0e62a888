// An Array that holds itself, sent outside any try: the run ends with the S record of 1215.
function main() {
    var a = [1];
    a.push(a);
    sendToFront("before", 1);
    sendToFront("a", a);
}
