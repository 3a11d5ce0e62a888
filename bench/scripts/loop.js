// A counting loop of 3 million steps with Integer arithmetic.
function main() {
    var sum = 0;
    var i;
    for (i = 0; i < 3000000; i++) {
        sum = (sum + i * 3) % 1000003;
    }
    console.log(sum);
}
