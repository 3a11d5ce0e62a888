throw "top message";
