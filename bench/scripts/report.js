// A report built by concatenation: 2000 table rows, each appended with out = out + a + b + ...,
// five times over. main(2) doubles the rows.
function main(k) {
    if (k === undefined) {
        k = 1;
    }
    var rows = 2000 * k;
    var total = 0;
    var r;
    var i;
    var out;
    for (r = 0; r < 5; r++) {
        out = "";
        for (i = 0; i < rows; i++) {
            out = out + "<tr><td>" + i + "</td><td>" + "name" + i + "</td><td>" + ((i * 7) % 1000) + "</td></tr>\n";
        }
        total = total + out.length;
    }
    console.log(total);
}
