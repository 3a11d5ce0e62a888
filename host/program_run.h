// The whole run of the program, as its entry calls it.
#pragma once

// Start-up, then the console mode or the request; returns the exit code.
int run_program(int argc, char** argv);
