// The path of the running program's own file, from which the program directory (and with it
// the configuration file) is found.
#pragma once
#include <string>

// The absolute path of the executable, or an empty text when the platform cannot tell it.
std::string executable_path();
