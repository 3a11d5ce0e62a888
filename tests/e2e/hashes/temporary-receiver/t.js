// Methods on objects that nothing holds (each new Maker is a fresh object): what they
// return outlives the object.
function Maker() { this.a = [1, {b: "inner"}]; this.s = "text"; }
function Caller() { this.s = "own"; this.f = pair; }
function pair(x) { return [x, this.s]; }
function echo(x) { return x; }
function main() {
  var got = (new Maker()).get("a");
  console.log("get", got, (new Maker()).get("s"));
  var set = (new Maker()).set("n", [5]);
  console.log("set", set);
  console.log("keys", (new Maker()).keys(), (new Maker()).toString());
  var v = (new Caller()).f("arg");
  console.log("member", v, (new Maker()).has("a"), (new Maker()).delete("a"), (new Maker()).clear());
  var e = {echo: echo};
  var back = e.echo([7, (new Maker()).get("a")]);
  console.log("argument handed back", back, e.echo("s" + 1));
}
