// One failing search of /[a-z]+@[a-z]+\.com/ over a 100 KB text of words.
function main() {
    var text = "";
    for (var i = 0; i < 12500; i++) {
        text = text + "abcdefg ";
    }
    var found = /[a-z]+@[a-z]+\.com/.test(text);
    console.log(text.length + " " + found);
}
