// Timings of the run-phase storage paths: value cells made and released, size-class and
// area-15 storage taken and given back, and names interned (found and new).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/values/name_table.h"
#include "engine/values/storage_areas.h"
#include "engine/values/value_cells.h"
#include "host/engine_connection.h"

namespace {

// Empty areas, a seeded name table and the run phase, in which freed storage is reused.
void start_run_phase()
{
    connect_engine();
    reset_storage_areas();
    reset_cell_blocks();
    reserve_null_storage_handle();
    seed_name_table();
    reclaim_mode = 1;
}

// One cell made and released at a time: the freed cell is the next one handed out.
void alloc_release_cell(benchmark::State& state)
{
    start_run_phase();
    for (auto _ : state) {
        ValueHandle h;
        alloc_cell(TYPE_INTEGER, &h, 1);
        release_value(h);
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(alloc_release_cell);

// A batch of cells made, then released in the order made, so that reuse runs through the
// hint block and the per-block highest freed slot.
void alloc_release_cell_batch(benchmark::State& state)
{
    start_run_phase();
    std::vector<ValueHandle> cells(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (ValueHandle& h : cells)
            alloc_cell(TYPE_INTEGER, &h, 1);
        for (ValueHandle h : cells)
            release_value(h);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(alloc_release_cell_batch)->Arg(256)->Arg(4096)->Arg(65536);

// 64 cells released at random among many live ones (range(0) of them), then 64 made, as
// when a script holds a large array: the free cells are found among the live ones.
void alloc_release_cell_among_live(benchmark::State& state)
{
    start_run_phase();
    std::vector<ValueHandle> cells(static_cast<size_t>(state.range(0)));
    for (ValueHandle& h : cells)
        alloc_cell(TYPE_INTEGER, &h, 1);
    std::vector<size_t> picked(64);
    uint32_t x = 12345;
    for (auto _ : state) {
        for (size_t& i : picked) {
            x = x * 1103515245u + 12345u;
            i = (x >> 8) % cells.size();
            if (cell_ptr(cells[i])[0] == FREE_CELL_BYTE)
                i = cells.size();  // picked twice: released once, made once
            else
                release_value(cells[i]);
        }
        for (size_t i : picked)
            if (i < cells.size())
                alloc_cell(TYPE_INTEGER, &cells[i], 1);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(alloc_release_cell_among_live)->Arg(4096)->Arg(100000);

// Storage of one size taken and given back at once (size classes, and area 15 above 2048).
void alloc_free_storage(benchmark::State& state)
{
    start_run_phase();
    auto size = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        uint8_t* address;
        StorageHandle h = alloc_storage(size, &address);
        benchmark::DoNotOptimize(address);
        free_storage(h);
    }
}
BENCHMARK(alloc_free_storage)->Arg(16)->Arg(100)->Arg(1000)->Arg(2000)->Arg(8192);

// A batch of mixed sizes taken, then given back.
void alloc_free_storage_batch(benchmark::State& state)
{
    start_run_phase();
    constexpr int32_t SIZES[] = {12, 40, 90, 200, 500, 1100, 3000};
    std::vector<StorageHandle> handles(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (size_t i = 0; i < handles.size(); i++) {
            uint8_t* address;
            handles[i] = alloc_storage(SIZES[i % std::size(SIZES)], &address);
        }
        for (StorageHandle h : handles)
            free_storage(h);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(alloc_free_storage_batch)->Arg(1000)->Arg(20000);

std::vector<std::string> make_identifiers(int n)
{
    std::vector<std::string> texts;
    for (int i = 0; i < n; i++)
        texts.push_back("name_" + std::to_string(i * 7919));
    return texts;
}

// Names that are already in the table: the lookup the compiler does for every identifier.
void intern_known_names(benchmark::State& state)
{
    start_run_phase();
    std::vector<std::string> texts = make_identifiers(static_cast<int>(state.range(0)));
    for (const std::string& t : texts)
        intern_text(t.data(), static_cast<int32_t>(t.size()));
    for (auto _ : state) {
        for (const std::string& t : texts)
            benchmark::DoNotOptimize(intern_text(t.data(), static_cast<int32_t>(t.size())));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(intern_known_names)->Arg(100)->Arg(5000);

// New names into a freshly seeded table: insertion into the sorted index.
void intern_new_names(benchmark::State& state)
{
    std::vector<std::string> texts = make_identifiers(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        start_run_phase();
        state.ResumeTiming();
        for (const std::string& t : texts)
            benchmark::DoNotOptimize(intern_text(t.data(), static_cast<int32_t>(t.size())));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(intern_new_names)->Arg(100)->Arg(5000);

}  // namespace
