console.log("before");
throw "top message";
