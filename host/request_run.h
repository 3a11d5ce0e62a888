// The run of a request, CGI or given on the command line: the records, the checks after
// the last one, the modules' top-level code, the entry call, and the records and journal
// that end the run.
#pragma once

// Set when the request is refused: the token record then carries "NG".
extern bool request_refused;

// Runs the request; argc and argv are the program's (the command-line form reads its
// request and variables there). Returns the exit code.
int run_request(int argc, char** argv, bool command_line_form);
