var shared = "from first";
function first() { return "first module"; }
