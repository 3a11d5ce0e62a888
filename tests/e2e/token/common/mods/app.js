function main(who) {
    sendToFront("who", who);
    return 0;
}
