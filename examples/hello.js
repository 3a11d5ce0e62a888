// The bundled example module: the entry call greets the name the request binds.
function main(greeting) {
    console.log(greeting + ", " + who);
    sendToFront("message", greeting + ", " + who);
    sendToFront("sizes", [who.length, greeting.length]);
}
