// A near-empty script: what start-up costs.
function main() {
    console.log("ok");
}
