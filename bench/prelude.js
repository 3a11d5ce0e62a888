// Loaded before a script when another engine runs it: console.log goes to print.
if (typeof console === "undefined") {
    var console = { log: function (text) { print(text); } };
}
