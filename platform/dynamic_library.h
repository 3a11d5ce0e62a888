// Loading a shared library by file name and finding its entry points by name.
#pragma once

// The library's handle, or null when it cannot be loaded. A path written with '\'
// separators is read with '/' ones.
void* load_dynamic_library(const char* file_name);
// The address of the named entry point, or null when the library has none.
void* find_library_symbol(void* library, const char* name);
