// The command line: the console mode's entry call text and module paths, or the CGI form.
#pragma once
#include <string>
#include <vector>

struct CommandLine {
    bool console = false;
    std::string entry_call;              // the text after -e
    std::vector<int> positional;         // argument indices that are not options
};

// Reads the options; prints the usage line or the length refusal and returns false when the
// run ends here (exit code 0).
bool read_command_line(int argc, char** argv, CommandLine* line);
