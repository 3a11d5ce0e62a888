// NAME=VALUE texts into the environment through setenv.
#include "platform/environment.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Cuts a text at its first '=' and replaces any existing value, so "A=b=c" sets A to "b=c".
void put_environment_text(const char* text)
{
    const char* equal = std::strchr(text, '=');
    if (!equal || equal == text)
        return;
    std::string name(text, static_cast<size_t>(equal - text));
    ::setenv(name.c_str(), equal + 1, 1);
}
