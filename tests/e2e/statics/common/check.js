// check(cases): each case's text with what eval gives for it, or the error it raises.
function check(cases) {
  for (var i = 0; i < cases.length; i++) {
    var c = cases[i];
    try { console.log(c, eval(c)); } catch (e) { console.log(c, e); }
  }
}
