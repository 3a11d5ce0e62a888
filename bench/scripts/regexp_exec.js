// A /(\w+)\s/g exec loop over a 100 KB text.
function main() {
    var text = "";
    for (var i = 0; i < 10000; i++) {
        text = text + "word" + (i % 100) + " ";
    }
    var re = /(\w+)\s/g;
    var count = 0;
    var total = 0;
    while (true) {
        var m = re.exec(text);
        if (m === null) break;
        count++;
        total = total + m[1].length;
    }
    console.log(text.length + " " + count + " " + total);
}
