// The program entry of scriptrun and scriptrun-debug (the build decides which).
#include "host/program_run.h"
#if SCRIPTRUN_DEBUGGER
#include "debuglink/link_install.h"
#endif

int main(int argc, char** argv)
{
#if SCRIPTRUN_DEBUGGER
    install_debugger_link();
#endif
    return run_program(argc, argv);
}
