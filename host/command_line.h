// The command line: the console mode's entry call text and module paths, the command-line
// request form, or the CGI form, where a web server's arguments are not read at all.
#pragma once
#include <string>
#include <vector>

enum RequestForm {
    REQUEST_FORM_CGI,           // the request on standard input, the response with its header
    REQUEST_FORM_COMMAND_LINE,  // the request in argv[1], no header
    REQUEST_FORM_CONSOLE,       // -e: modules and entry call from the command line
};
extern RequestForm request_form;

constexpr int POSITIONAL_LIMIT = 80;
constexpr size_t ENTRY_CALL_LIMIT = 255;

struct CommandLine {
    bool console = false;
    std::string entry_call;              // the text after -e
    std::vector<int> positional;         // argument indices that are not options
    bool arguments_ignored = false;      // run by a web server: only standard input is read
};

// True when a web server runs the program (GATEWAY_INTERFACE or REQUEST_METHOD is set). A
// server may pass a query string as arguments, so then the arguments never select the
// console mode or a command-line request.
bool in_cgi_environment();

// Reads the options and sets request_form and console_mode; prints the usage line or the
// length refusal and returns false when the run ends here (exit code 0).
bool read_command_line(int argc, char** argv, CommandLine* line);
