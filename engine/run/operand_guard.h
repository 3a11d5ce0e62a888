// A guard that owns an evaluated operand and disposes of it with free_if_unreferenced when
// it goes out of scope, so that a raise in between never leaks a temporary.
#pragma once

#include "engine/values/value_cells.h"

struct OperandGuard {
    ValueHandle value;
    explicit OperandGuard(ValueHandle v) : value(v) {}
    OperandGuard(const OperandGuard&) = delete;
    OperandGuard& operator=(const OperandGuard&) = delete;
    ~OperandGuard() { free_if_unreferenced(value); }
    // Hands the value on (as a result) without disposing of it.
    ValueHandle take()
    {
        ValueHandle v = value;
        value = VALUE_UNDEFINED;
        return v;
    }
    // Disposes of the held value now and holds the next one.
    void replace(ValueHandle next)
    {
        ValueHandle old = value;
        value = next;
        if (old != next)
            free_if_unreferenced(old);
    }
};
