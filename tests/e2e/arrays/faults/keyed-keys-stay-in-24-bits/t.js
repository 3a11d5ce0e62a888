// push and unshift of a keyed array refuse integer keys beyond 24 bits instead of wrapping
// them onto key 0 and the keys after it.
function main() {
  var k = ["x"];
  k[16777214] = "y";
  console.log(k.push("z"), k);
  try { k.push("w"); } catch (e) { console.log(e.name, e.message); }
  try { k.unshift("w"); } catch (e) { console.log(e.name, e.message); }
  k.pop();
  console.log(k.unshift("w"), k);
}
