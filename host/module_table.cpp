// Module paths by module number.
#include "host/module_table.h"

#include <string>

namespace {
// The extra element is slot 127, MAIN_SCRIPT_MODULE, which add_module_path never hands out.
std::string module_paths[MODULE_SLOT_LIMIT + 1];
bool module_known[MODULE_SLOT_LIMIT + 1];
int module_kinds[MODULE_SLOT_LIMIT + 1];
int modules_used = 0;
}  // namespace

const char* module_path(int n)
{
    if (n < 0 || n > MODULE_SLOT_LIMIT || !module_known[n])
        return "(null)";
    return module_paths[n].c_str();
}

void set_module_path(int n, const char* path)
{
    if (n < 0 || n > MODULE_SLOT_LIMIT)
        return;
    // The text is copied, so the caller's buffer may go away. modules_used stays as it is: a path
    // set directly does not count as an added module.
    module_paths[n] = path;
    module_known[n] = true;
}

void clear_module_table()
{
    for (int n = 0; n <= MODULE_SLOT_LIMIT; n++) {
        module_paths[n].clear();
        module_known[n] = false;
        module_kinds[n] = 0;
    }
    modules_used = 0;
}

int module_count() { return modules_used; }

// An unused slot inside the range gives 0, the same as MODULE_KIND_SOURCE_PATH; only a number
// outside it gives -1.
int module_kind(int n) { return n < 0 || n > MODULE_SLOT_LIMIT ? -1 : module_kinds[n]; }

int add_module_path(const char* path, int kind)
{
    if (modules_used >= MODULE_SLOT_LIMIT)
        return -1;
    int n = modules_used++;
    set_module_path(n, path);
    module_kinds[n] = kind;
    return n;
}
