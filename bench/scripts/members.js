// Object member reads and writes.
function main() {
    var p = { x: 0, y: 0, z: 0 };
    var i;
    for (i = 0; i < 1000000; i++) {
        p.x = p.x + 1;
        p.y = (p.y + p.x) % 1000;
        p.z = p.z + p.y;
    }
    console.log(p.x + " " + p.y + " " + p.z);
}
