// Loaded before a script when another engine runs it: console.log goes to print.
if (typeof console === "undefined") {
    var console = { log: function (text) { print(text); } };
}
// replaceAll is later than these engines; a global RegExp's replace does the same there.
if (typeof String.prototype.replaceAll === "undefined") {
    String.prototype.replaceAll = function (pattern, replacement) { return this.replace(pattern, replacement); };
}
