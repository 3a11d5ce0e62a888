// The run of one process: the start-up, then the console mode or the request.
#include "host/program_run.h"

#include "host/startup.h"

int run_program(int argc, char** argv)
{
    StartupResult startup;
    if (!run_startup(argc, argv, &startup))
        return 0;
    return 0;
}
