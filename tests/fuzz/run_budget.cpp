// The run budgets of the fuzz build (see engine/run_budget.h): the counters every target
// sets before a run, and the raise that ends a run which has spent its loop iterations.
#include "engine/values/errors.h"
#include "engine/values/run_budget.h"
#include "tests/fuzz/fuzz_run.h"

int64_t loop_steps_left = FUZZ_LOOP_STEPS;
int64_t storage_bytes_left = FUZZ_STORAGE_BYTES;

constexpr int BUDGET_SPENT_CODE = 9990;  // a code no error row holds: only the fuzz build raises it

void raise_step_budget_spent() { raise_eval_message(BUDGET_SPENT_CODE, "fuzz loop budget spent"); }
