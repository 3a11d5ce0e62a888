// Reading module files and compiling them into the run's one list of top-level statements.
#pragma once

#include "engine/handle_list.h"

// Reads the module of the current loading_module from MODULE_DIR "\" path and compiles it,
// appending its top-level statements (each with a reference) to statements. A file that
// cannot be opened raises the parse error 1165.
void load_module_file(const char* path, HandleList* statements);
// Loads every module of the ModuleTable in order.
void load_all_modules(HandleList* statements);
