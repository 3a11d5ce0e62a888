function main() { sendToFront("leak", 1); }
