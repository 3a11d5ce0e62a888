// The console mode (-e): modules from the command line, their top-level code, then the
// entry call, with console output and the final error line on standard output.
#pragma once
#include <string>
#include <vector>

// Runs the modules of the ModuleTable and the entry call text; returns when the run is over.
void run_console_mode(const char* entry_text, const std::vector<std::string>& items);
