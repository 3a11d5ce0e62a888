// Shared libraries through the dynamic loader: dlopen by path, dlsym by name.
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <string>

void* load_dynamic_library(const char* file_name)
{
    std::string path(file_name);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* find_library_symbol(void* library, const char* name)
{
    return dlsym(library, name);
}
