// Regular-expression search: 20000 addresses matched with captures. main(2) doubles them.
function main(k) {
    if (k === undefined) {
        k = 1;
    }
    var n = 20000 * k;
    var re = /^user([0-9]+)@(ex|test)ample\.(com|org)$/;
    var hits = 0;
    var sum = 0;
    var i;
    var line;
    var m;
    for (i = 0; i < n; i++) {
        line = "user" + i + "@" + (i % 3 == 0 ? "test" : "ex") + "ample." + (i % 2 == 0 ? "com" : "net");
        m = re.exec(line);
        if (m !== null) {
            hits++;
            sum = sum + m[1].length;
        }
    }
    console.log(hits + " " + sum);
}
