// Command-line options: "-e" takes the entry call text; any other option is a usage error.
#include "host/command_line.h"

#include <cstdio>
#include <cstring>

bool read_command_line(int argc, char** argv, CommandLine* line)
{
    for (int i = 1; i < argc; i++) {
        if (argv[i][0] != '-') {
            line->positional.push_back(i);
            continue;
        }
        if (std::strcmp(argv[i], "-e") == 0 && i + 1 < argc) {
            if (std::strlen(argv[i + 1]) >= 256) {
                std::fputs("TOP関数が長すぎます(255Byte以下)", stdout);
                return false;
            }
            line->console = true;
            line->entry_call = argv[i + 1];
            i++;
            continue;
        }
        std::printf("usage:%s -e function_name js_file_path1 js_file_path2 ... \n", argv[0]);
        return false;
    }
    return true;
}
