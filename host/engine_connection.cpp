// The one place where the host fills in the engine's host services.
#include "host/engine_connection.h"

#include "builtins/builtin_hooks.h"
#include "engine/values/host_services.h"
#include "host/journal.h"
#include "host/module_table.h"

void connect_engine()
{
    host_services = {journal_append, module_path};
    install_builtin_hooks();
}
