console.log("first module line", 1);
try { undefinedAtTop(); } catch (e) { console.log("never", e); }
console.log("not reached");
