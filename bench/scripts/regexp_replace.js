// replaceAll with a $1 template over a 100 KB text.
function main() {
    var text = "";
    for (var i = 0; i < 10000; i++) {
        text = text + "word" + (i % 100) + " ";
    }
    var out = text.replaceAll(/(\w+)\s/g, "<$1>");
    console.log(text.length + " " + out.length + " " + out.substring(0, 20));
}
