// Timings of the compiler alone: a module of mixed statements compiled from its text, and
// the deepest nesting the compiler accepts.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/values/global_variables.h"
#include "engine/values/handle_list.h"
#include "engine/compile/module_compiler.h"
#include "engine/values/name_table.h"
#include "engine/values/storage_areas.h"
#include "engine/values/value_cells.h"
#include "host/engine_connection.h"

namespace {

// Each benchmark builds its source text once, then on each iteration resets the engine's shared
// state, copies the text and hands the copy to the compiler with an empty handle list. The reset
// and the copy run while the clock is paused; compiling and freeing the list are timed. The reset
// must come before each compile, since the engine state it clears is shared by all iterations.
void start_load_phase()
{
    connect_engine();
    reset_storage_areas();
    reset_cell_blocks();
    reserve_null_storage_handle();
    seed_name_table();
    reset_globals();
    reset_compile_state();
}

// Each copy of the unit gets its own number in place of the N of every "_N", so copy 7 defines
// add_row_7 and assigns x_7, and no two copies declare the same function.
std::string mixed_module(int functions)
{
    const std::string unit = R"(function add_row_N(row, factor = 1) {
    /* a row is an array */
    let sum = 0; // running total
    for (const v of row) { sum += v * factor; if (v > 2) { s = "a(b" + 'c)' + `d${v}`; } }
    if (sum > 10 && !row.skip) total = total + sum; else return -1;
    return [sum, {a: sum, b: f(g(h(1, 2), 3))}];
}
x_N = add_row_N([1, 2, 3], 2);
)";
    std::string text;
    for (int i = 0; i < functions; i++) {
        size_t from = 0;
        for (size_t at = unit.find("_N"); at != std::string::npos; at = unit.find("_N", from)) {
            text.append(unit, from, at - from);
            text += '_';
            text += std::to_string(i);
            // Skips both characters of the marker; the search resumes here.
            from = at + 2;
        }
        // The tail after the last marker, which the loop never appends.
        text.append(unit, from, std::string::npos);
    }
    return text;
}

// The storage of one compilation is never given back (load phase), so the areas start afresh
// for every iteration outside the timed part.
void compile_mixed_module(benchmark::State& state)
{
    const std::string source = mixed_module(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        start_load_phase();
        // compile_module gets a writable pointer, so source itself stays untouched for the next
        // iteration.
        std::string text = source;
        HandleList list = {0, 0, 0, nullptr};
        state.ResumeTiming();
        compile_module(text.data(), 0, &list);
        benchmark::DoNotOptimize(list.count);
        free_handle_list(&list);
    }
    // Turns the timing into bytes of module text per second, comparable between the two sizes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(compile_mixed_module)->Arg(10)->Arg(300);

void compile_deep_brackets(benchmark::State& state)
{
    // The 150 bracket pairs enclose a single literal, so nesting dominates the work.
    std::string source = "x = " + std::string(150, '(') + "1" + std::string(150, ')') + ";";
    for (auto _ : state) {
        state.PauseTiming();
        start_load_phase();
        std::string text = source;
        HandleList list = {0, 0, 0, nullptr};
        state.ResumeTiming();
        compile_module(text.data(), 0, &list);
        benchmark::DoNotOptimize(list.count);
        free_handle_list(&list);
    }
}
BENCHMARK(compile_deep_brackets);

}  // namespace
