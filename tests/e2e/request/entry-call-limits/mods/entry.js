sendToFront("top", 1);
var count = 3;
function echo(a, b, c) {
    sendToFront("got", [a, b, c]);
    return 0;
}
function main(x) { return 0; }
