// Array element writes: an Array filled by push, then every element rewritten five times.
// main(2) doubles the elements.
function main(k) {
    if (k === undefined) {
        k = 1;
    }
    var n = 200000 * k;
    var a = [];
    var i;
    var r;
    for (i = 0; i < n; i++) {
        a.push(i);
    }
    for (r = 0; r < 5; r++) {
        for (i = 0; i < n; i++) {
            a[i] = (a[i] + r) % 1000;
        }
    }
    console.log(a.length + " " + a[999] + " " + a[199999]);
}
