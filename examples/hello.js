// A first module: the entry call main() builds a greeting and logs it.
function main() {
    var who = "world";
    console.log("hello, " + who);
}
