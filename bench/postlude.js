// Loaded after a script when another engine runs it: the entry call.
main();
