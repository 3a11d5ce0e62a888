// Loading the modules of a run: each file of the module table is read from the module
// directory and compiled, or placed when it is a compiled image; all top-level statements go
// into one list.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/values/handle_list.h"

extern HandleList top_level_list;  // the top-level statements of every module, in load order
extern bool modules_loaded;

// Reads module loading_module from path (joined to MODULE_DIR) and compiles or places it.
void load_module_file(const char* path, HandleList* statements);
#if SCRIPTRUN_DEBUGGER
// Places a compiled image of module loading_module (checked whole first; a malformed one
// raises 1165) and binds its globals, as a file's image is placed.
void place_module_image(const uint8_t* image, size_t length, HandleList* statements);
#endif
// Loads every module of the table once, in table order, into statements.
void load_all_modules(HandleList* statements);
// True when a request's module path stays inside the module directory: not absolute, no
// drive, no ".." component, no NUL among its length bytes.
bool is_contained_module_path(const char* path, int length);
