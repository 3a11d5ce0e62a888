// split on a RegExp over a 100 KB text.
function main() {
    var text = "";
    for (var i = 0; i < 10000; i++) {
        text = text + "ab" + (i % 1000) + ", ";
    }
    var pieces = text.split(/,\s*/);
    console.log(text.length + " " + pieces.length + " " + pieces[9999]);
}
