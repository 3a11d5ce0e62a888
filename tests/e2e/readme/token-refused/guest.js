// Never runs: the token check refuses the request first.
function main(who) {}
