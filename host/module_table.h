// The modules of a run: their paths, by module number, as messages name them.
#pragma once

constexpr int MODULE_SLOT_LIMIT = 127;  // slots 0-126; MainScript beside them
constexpr int MAIN_SCRIPT_MODULE = 127;

// The path of module n, or "(null)" when no module has that number yet.
const char* module_path(int n);
// Records the path of module n (the loader's job; tests set paths directly).
void set_module_path(int n, const char* path);
void clear_module_table();

// Module kinds: 0 a path from the command line or the configuration (source text).
constexpr int MODULE_KIND_SOURCE_PATH = 0;
// The number of modules in the table (the next free slot).
int module_count();
int module_kind(int n);
// Appends a module in the next slot and returns its number, or -1 when slots 0-126 are full.
int add_module_path(const char* path, int kind);
