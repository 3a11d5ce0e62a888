// The program entry of scriptrun and scriptrun-debug (the build decides which).
#include "host/program_run.h"

int main(int argc, char** argv) { return run_program(argc, argv); }
