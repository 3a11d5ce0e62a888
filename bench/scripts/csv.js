// A 200 KB CSV text cut into lines and fields with indexOf and substring. main(2) doubles
// the rows.
function main(k) {
    if (k === undefined) {
        k = 1;
    }
    var rows = 10000 * k;
    var parts = [];
    var i;
    for (i = 0; i < rows; i++) {
        parts.push(i + ",item" + i + "," + (i % 97) + "\n");
    }
    var text = parts.join("");
    var pos = 0;
    var sum = 0;
    var count = 0;
    var end;
    var line;
    var c1;
    var c2;
    while (pos < text.length) {
        end = text.indexOf("\n", pos);
        line = text.substring(pos, end);
        c1 = line.indexOf(",");
        c2 = line.indexOf(",", c1 + 1);
        sum = sum + parseInt(line.substring(c2 + 1));
        count++;
        pos = end + 1;
    }
    console.log(text.length + " " + count + " " + sum);
}
