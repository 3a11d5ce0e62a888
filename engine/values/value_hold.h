// A reference held on a value for a scope: taken at once, released on every way out, so
// that code run in between cannot free the value (a temporary is freed at the end).
#pragma once

#include "engine/values/value_cells.h"

struct ValueHold {
    ValueHandle value;
    explicit ValueHold(ValueHandle v) : value(add_ref(v)) {}
    ValueHold(const ValueHold&) = delete;
    ValueHold& operator=(const ValueHold&) = delete;
    ~ValueHold() { release_value(value); }
    // Holds the next value and lets the current one go (a temporary is freed).
    void replace(ValueHandle next)
    {
        ValueHandle old = value;
        value = add_ref(next);
        release_value(old);
    }
    // Hands the value on as the caller gave it: the hold's reference goes without freeing.
    ValueHandle take()
    {
        ValueHandle v = value;
        value = VALUE_UNDEFINED;
        drop_reference(v);  // the count change of drop_ref_keep: never frees
        return v;
    }
};

// What a hold taken and let go with no code run in between leaves on a value that someone
// else holds: nothing but that a count of 14 has turned permanent, as add_ref stops there.
// leave_hold_trace_at takes the value's cell or record, where the caller has it at hand.
inline void leave_hold_trace_at(uint8_t* p)
{
    if ((p[0] >> 4) == REF_PERMANENT - 1)
        p[0] = static_cast<uint8_t>(p[0] | (REF_PERMANENT << 4));
}
inline void leave_hold_trace(ValueHandle value)
{
    if (!is_immediate_type(value_type(value)))
        leave_hold_trace_at(value_address(value));
}

// Up to N values, each held (one reference) from hold until the list goes out of scope.
template <int N>
struct HeldValues {
    ValueHandle values[N];
    int32_t count = 0;
    HeldValues() = default;
    HeldValues(const HeldValues&) = delete;
    HeldValues& operator=(const HeldValues&) = delete;
    ~HeldValues()
    {
        for (int32_t i = 0; i < count; i++)
            release_value(values[i]);
    }
    void hold(ValueHandle value) { values[count++] = add_ref(value); }
};
