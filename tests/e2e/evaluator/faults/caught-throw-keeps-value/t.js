function throws_local() { var err = "m" + 7; throw err; }
function throws_array() { var list = [1, [2, 3]]; throw list; }
function rethrows() { try { throws_local(); } catch (e) { throw e; } }
function returns_local() { let kept = ["r", 1]; return kept; }
function churn() { var junk = []; for (var i = 0; i < 50; i++) junk = [i, "x" + i, [i]]; return junk; }
function main() {
  try { throws_local(); } catch (e) { churn(); console.log("thrown local", e); }
  try { throws_array(); } catch (e) { churn(); console.log("thrown array", e); }
  try { rethrows(); } catch (e) { churn(); console.log("rethrown", e); }
  try { try { throws_array(); } catch (e) { throw e; } } catch (e2) { churn(); console.log("caught twice", e2); }
  var r = returns_local();
  churn();
  console.log("returned from a block", r);
}
