// Bounds on one run's loop iterations and storage, compiled in only where SCRIPTRUN_FUZZ is
// set (the in-process fuzz targets): there an endless loop ends as a raise after its budget
// and storage past its budget fails as an allocation failure would, instead of hanging or
// exhausting the process. Elsewhere both are empty.
#pragma once
#include <cstddef>

#if SCRIPTRUN_FUZZ
#include <cstdint>

// Iterations and run-phase storage bytes left in this run; the fuzz target sets them
// before each run.
extern int64_t loop_steps_left;
extern int64_t storage_bytes_left;
// Raises the error that ends the run; defined by the fuzz target.
[[noreturn]] void raise_step_budget_spent();

// One loop iteration; once the budget is spent every further iteration raises again, so a
// script that catches the raise inside a loop still leaves that loop at its next step.
inline void spend_loop_step()
{
    if (--loop_steps_left < 0)
        raise_step_budget_spent();
}
// False when a block of n bytes would pass the storage budget (the caller treats it as a
// refused malloc); freed blocks are not given back to the budget.
inline bool spend_storage_bytes(size_t n)
{
    storage_bytes_left -= static_cast<int64_t>(n);
    return storage_bytes_left >= 0;
}
#else
inline void spend_loop_step() {}
inline bool spend_storage_bytes(size_t) { return true; }
#endif
