"""The debugger sessions, one row per case: the modules (their files), the entry call, the
scripted steps of the peer, what the program sends after them ("rest") and what its
response holds ("stdout")."""

APP = """var count = 3;
function add(a, b) {
    var sum = a + b;
    return sum;
}
function main() {
    var x = add(1, 2);
    console.log("x=" + x);
    return 0;
}
"""

LISTS_NONE = b"&&&&"

CASES = [
    dict(name="file-module-when-the-debugger-has-none",
         modules={"app.js": APP},
         session=[("recv", b"Mapp.js"), ("send", b"&&&&")],
         rest=[b'L"x=3"', b"X"],
         stdout=[b"C10101110"]),
]
