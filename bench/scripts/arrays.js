// Array element writes: an Array filled by push, then every element rewritten five times.
function main() {
    var a = [];
    var i;
    var r;
    for (i = 0; i < 200000; i++) {
        a.push(i);
    }
    for (r = 0; r < 5; r++) {
        for (i = 0; i < 200000; i++) {
            a[i] = (a[i] + r) % 1000;
        }
    }
    console.log(a.length + " " + a[999] + " " + a[199999]);
}
