// search in a loop: 500 searches of a 100 KB text, each for a mark near its end.
function main() {
    var text = "";
    for (var i = 0; i < 10000; i++) {
        text = text + "word" + (i % 100) + " ";
    }
    text = text + "mark";
    var total = 0;
    for (var k = 0; k < 500; k++) {
        total = total + text.search(/ma?rk/);
    }
    console.log(text.length + " " + total);
}
