// The globals array: 512 slots in a static array at start, grown by 512 into heap copies.
#include "engine/values/global_variables.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/values/buffer_sizes.h"
#include "engine/values/errors.h"
#include "engine/values/owned_array.h"

namespace {
// Stores globals as slots in order of appending, beside a table that maps a name id to its latest
// slot. append_global and drop_globals_after keep that table in step with the array, while
// find_global ignores it and scans from the first slot. A slot takes its own reference when a
// value is stored.
constexpr int32_t GLOBALS_STEP = buffer_size(512, 4);
VarSlot initial_globals[GLOBALS_STEP];
}  // namespace

std::vector<int32_t> last_slot_of_name;

GlobalArray globals = {initial_globals, -1, GLOBALS_STEP, false};

int32_t find_global(uint32_t name)
{
    uint32_t id = name & VAR_NAME_MASK;
    for (int32_t i = 0; i <= globals.last; i++)
        if ((globals.slots[i].name & VAR_NAME_MASK) == id)
            return i;
    return -1;
}

int32_t append_global(uint32_t name, ValueHandle value)
{
    // last is an index, so the count is last + 1: with capacity 512, the array grows once last is
    // 511.
    if (globals.last + 1 >= globals.capacity) {
        int32_t capacity = globals.capacity + GLOBALS_STEP;
        move_owned_array(globals.slots, globals.last + 1, capacity, globals.owned);
        globals.capacity = capacity;
    }
    globals.last++;
    globals.slots[globals.last] = {name, add_ref(value)};
    uint32_t id = name & VAR_NAME_MASK;
    if (id >= last_slot_of_name.size())
        last_slot_of_name.resize(static_cast<size_t>(id) + 64, -1);
    last_slot_of_name[id] = globals.last;
    return globals.last;
}

void reset_globals()
{
    if (globals.owned)
        std::free(globals.slots);
    globals = {initial_globals, -1, GLOBALS_STEP, false};
    last_slot_of_name.clear();
}

void set_global_variable(uint32_t name, ValueHandle value)
{
    int32_t i = find_global(name);
    if (i < 0) {
        append_global(name & VAR_NAME_MASK, value);
        return;
    }
    ValueHandle old = globals.slots[i].value;
    // The new reference is taken before the old one is released; otherwise rebinding a global to
    // the value it already holds could free it.
    globals.slots[i].value = add_ref(value);
    release_value(old);
}

#if SCRIPTRUN_DEBUGGER
void drop_globals_after(int32_t last)
{
    while (globals.last > last && globals.last >= 0) {
        int32_t i = globals.last;
        VarSlot slot = globals.slots[i];
        uint32_t id = slot.name & VAR_NAME_MASK;
        globals.last--;
        // The table changes only if it names the removed slot: with one name in slots 2 and 5,
        // dropping 5 points it back to 2.
        if (id < last_slot_of_name.size() && last_slot_of_name[id] == i) {
            int32_t previous = -1;
            for (int32_t j = i - 1; j >= 0 && previous < 0; j--)
                if ((globals.slots[j].name & VAR_NAME_MASK) == id)
                    previous = j;
            last_slot_of_name[id] = previous;
        }
        release_value(slot.value);
    }
}
#endif
