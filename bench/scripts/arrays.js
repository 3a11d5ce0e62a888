// Array element writes: filling an Array, then rewriting every element.
function main() {
    var a = [];
    var i;
    var r;
    for (i = 0; i < 200000; i++) {
        a[i] = i;
    }
    for (r = 0; r < 5; r++) {
        for (i = 0; i < 200000; i++) {
            a[i] = (a[i] + r) % 1000;
        }
    }
    console.log(a.length + " " + a[999] + " " + a[199999]);
}
