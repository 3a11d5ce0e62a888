// Globals bound by the host. The previous value of a replaced global is left as it is: the
// host binds only fresh values, mostly while storage is not yet given back.
#include "host/global_binding.h"

#include "engine/global_variables.h"

void set_global_variable(uint32_t name, ValueHandle value)
{
    for (int32_t slot = globals.last; slot >= 0; slot--) {
        if ((globals.slots[slot].name & VAR_NAME_MASK) == (name & VAR_NAME_MASK)) {
            globals.slots[slot].value = value;
            return;
        }
    }
    append_global(name, value);
    drop_ref_keep(value);  // append_global added the slot's reference; the caller's is that one
}
