// The globals array: VarSlot records {name word, value} indexed from 0. The compiler's
// declarations append to it; names compare on their low 28 bits (bit 31 marks a const).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/values/value_cells.h"

struct VarSlot {
    uint32_t name;      // bits 0-27 the name id, bit 31 set for a const
    ValueHandle value;  // the slot holds one reference
};

struct GlobalArray {
    VarSlot* slots;
    int32_t last;  // index of the last slot, -1 when empty
    int32_t capacity;
    bool owned;    // slots is a heap copy
};
extern GlobalArray globals;

constexpr uint32_t VAR_NAME_MASK = 0x0FFFFFFF;
constexpr uint32_t CONST_MARK = 0x80000000u;

// The index of the global with this name, or -1.
int32_t find_global(uint32_t name);
// The last slot of each name id, -1 for none: lookups search from the last slot down, so the
// last slot with a name is the one they find. Kept by append_global.
extern std::vector<int32_t> last_slot_of_name;
// The index of the last global with this name (the one a lookup from the last slot finds),
// or -1; kept by append_global, so it costs no search.
inline int32_t find_last_global(uint32_t name)
{
    uint32_t id = name & VAR_NAME_MASK;
    return id < last_slot_of_name.size() ? last_slot_of_name[id] : -1;
}
// Appends {name, value} (a reference is added to value) and returns its index; the array
// grows by 512 slots.
int32_t append_global(uint32_t name, ValueHandle value);
// Empties the array (the process never needs it; tests do).
void reset_globals();

// Binds a global by name id: an existing global's value is replaced (its const mark kept),
// else a new global is appended. The global takes its own reference on value.
void set_global_variable(uint32_t name, ValueHandle value);

#if SCRIPTRUN_DEBUGGER
// Removes the globals after index last, releasing their values (an evaluation of the
// debugger leaves no global of its own behind).
void drop_globals_after(int32_t last);
#endif
