// Sorting 100000 Strings with the default order. main(2) doubles them.
function main(k) {
    if (k === undefined) {
        k = 1;
    }
    var n = 100000 * k;
    var a = [];
    var x = 12345;
    var i;
    for (i = 0; i < n; i++) {
        x = (x * 1103 + 12345) % 1000003;
        a.push("s" + x);
    }
    a.sort();
    console.log(a.length + " " + a[0] + " " + a[n - 1] + " " + a[n >> 1]);
}
