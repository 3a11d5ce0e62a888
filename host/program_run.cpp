// The run of one process: the start-up, then the console mode or the request.
#include "host/program_run.h"

#include "host/configuration.h"
#include "host/console_mode.h"
#include "host/request_run.h"
#include "host/startup.h"

int run_program(int argc, char** argv)
{
    StartupResult startup;
    if (!run_startup(argc, argv, &startup))
        return 0;
    if (startup.form == REQUEST_FORM_CONSOLE) {
        run_console_mode(startup.entry_call.c_str(), var_items.items);
        return 0;
    }
    return run_request(argc, argv, startup.form == REQUEST_FORM_COMMAND_LINE);
}
