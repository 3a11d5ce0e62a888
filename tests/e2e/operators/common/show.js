// show(label, value): the label and a blank, then the value.
function show(label, value) { console.log(label + " ", value); }
