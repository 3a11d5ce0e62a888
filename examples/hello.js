// The bundled example module: the entry call greets the name it is given.
function main(greeting, who) {
    console.log(greeting + ", " + who);
    sendToFront("message", greeting + ", " + who);
    sendToFront("sizes", [who.length, greeting.length]);
}
