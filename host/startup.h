// Start-up: everything the program does before it reads the request or runs the console
// mode, in its fixed order, leaving the process-global state that the later steps read.
#pragma once
#include <string>

#include "host/command_line.h"

// The directory of the program's file, ending with its separator; the configuration file
// is looked for there.
extern std::string program_dir;

struct StartupResult {
    RequestForm form = REQUEST_FORM_CGI;
    std::string entry_call;          // console mode: the text after -e
    bool arguments_ignored = false;  // run by a web server with arguments, which were not read
    std::string configuration_path;
};

// The text of path up to and including its last '\' or '/'; ".\" when it has none.
std::string program_dir_from_path(const char* path);

// Runs the start-up: the engine connection, program directory, client address, command
// line, the console mode's module paths or the start stamp, the configuration file and its
// lines, the client_ip item, the stop-point flags and the first catch point. Returns false
// when the run ended at the command line (usage line or length refusal; exit code 0);
// failures of the configuration end the process with the fatal record. True: go on with the
// console mode (result->form REQUEST_FORM_CONSOLE) or with reading the request in
// result->form.
bool run_startup(int argc, char** argv, StartupResult* result);
// The same with the program directory given: the configuration file is looked for in dir.
bool run_startup_in(const std::string& dir, int argc, char** argv, StartupResult* result);
