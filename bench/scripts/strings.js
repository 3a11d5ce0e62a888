// String building: many short concatenations, then one growing String.
function main() {
    var total = 0;
    var i;
    var t;
    for (i = 0; i < 200000; i++) {
        t = "k" + i + "=" + (i * 2) + ";";
        total = total + t.length;
    }
    var s = "";
    for (i = 0; i < 20000; i++) {
        s = s + "ab";
    }
    console.log(total + " " + s.length);
}
