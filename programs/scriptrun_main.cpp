// The program entry of scriptrun and scriptrun-debug (the build decides which).
#include "host/command_line.h"

int main(int argc, char** argv)
{
    CommandLine line;
    if (!read_command_line(argc, argv, &line))
        return 0;
    return 0;
}
