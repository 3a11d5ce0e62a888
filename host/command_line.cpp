// Command-line options: "-e" takes the entry call text; any other option is a usage error.
// Under a web server the arguments are not looked at.
#include "host/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/values/errors.h"

// Sorts the arguments into positional indices and an entry call, and settles the form of the run
// only after the last one, so -e may stand before or after the paths. Both form globals are reset
// first, which leaves the CGI form in force under a web server or when no argument is given. On a
// false result the refusal has already been printed.
RequestForm request_form = REQUEST_FORM_CGI;

namespace {
void print_usage(const char* program)
{
    std::printf("usage:%s -e function_name js_file_path1 js_file_path2 ... \n", program);
}
}  // namespace

bool in_cgi_environment()
{
    return std::getenv("GATEWAY_INTERFACE") != nullptr || std::getenv("REQUEST_METHOD") != nullptr;
}

bool read_command_line(int argc, char** argv, CommandLine* line)
{
    request_form = REQUEST_FORM_CGI;
    console_mode = 0;
    if (in_cgi_environment()) {
        line->arguments_ignored = argc > 1;
        return true;
    }
    for (int i = 1; i < argc; i++) {
        if (argv[i][0] != '-') {
            if (line->positional.size() == POSITIONAL_LIMIT) {
                print_usage(argv[0]);
                return false;
            }
            line->positional.push_back(i);
            continue;
        }
        // A trailing -e with no text after it falls through to the usage error; a repeated -e
        // replaces the earlier text.
        if (std::strcmp(argv[i], "-e") == 0 && i + 1 < argc) {
            if (std::strlen(argv[i + 1]) > ENTRY_CALL_LIMIT) {
                std::fputs("TOP関数が長すぎます(255Byte以下)", stdout);
                return false;
            }
            line->console = true;
            line->entry_call = argv[i + 1];
            i++;
            continue;
        }
        print_usage(argv[0]);
        return false;
    }
    if (line->console) {
        request_form = REQUEST_FORM_CONSOLE;
        console_mode = 1;
    } else if (argc > 1) {
        request_form = REQUEST_FORM_COMMAND_LINE;
    }
    return true;
}
