// Signals of the web server: holding back the request to end the process while the run
// finishes what comes after its response.
#pragma once

// Blocks SIGTERM for the rest of the process: a web server sends it once the response is
// closed, and the journal and the rollbacks that follow must still be done whole. A SIGTERM
// that arrives meanwhile stays pending and is dropped when the process exits.
void hold_termination_signal();
