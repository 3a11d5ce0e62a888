// The host services before the host has connected the engine.
#include "engine/values/host_services.h"

namespace {

void drop_journal_text(const char*, int32_t) {}
const char* no_module_path(int) { return "(null)"; }

}  // namespace

HostServices host_services = {drop_journal_text, no_module_path};
