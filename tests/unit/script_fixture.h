// A compiler fixture that also runs code: module texts loaded and run, single statements
// compiled for a test to evaluate, globals read by name, and the count of cells in use.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "engine/run/evaluator.h"
#include "engine/values/global_variables.h"
#include "engine/run/scopes.h"
#include "engine/values/storage_areas.h"
#include "tests/unit/compiler_fixture.h"

class ScriptTest : public CompilerTest {
protected:
    void TearDown() override
    {
        reset_locals();
        CompilerTest::TearDown();
    }
    // Compiles the module text and runs its top-level statements.
    void load(const std::string& source)
    {
        text_ = source;
        HandleList list = {0, 0, 0, nullptr};
        compile_module(text_.data(), 0, &list);
        for (int32_t i = 0; i < list.count; i++)
            free_if_unreferenced(evaluate(list.items[i]));
        free_handle_list(&list);
    }
    // The one statement of text, compiled (and kept for the test).
    ValueHandle compile_one(const std::string& source)
    {
        sources_.push_back(source);
        HandleList list = {0, 0, 0, nullptr};
        compile_module(sources_.back().data(), 0, &list);
        EXPECT_EQ(list.count, 1);
        ValueHandle statement = list.items[0];
        free_handle_list(&list);
        return statement;
    }
    ValueHandle global(const char* name)
    {
        return globals.slots[find_global(intern_text(name, static_cast<int32_t>(std::strlen(name))))].value;
    }

    std::string text_;
    std::vector<std::string> sources_;
};

// Cells in use: every bumped slot that is not marked free.
inline int32_t live_cells()
{
    int32_t n = 0;
    for (int32_t b = 0; b <= cell_blocks.current; b++) {
        const uint8_t* block = cell_blocks.blocks[b];
        if (!block)
            continue;
        int32_t used = b == cell_blocks.current ? cell_blocks.next_slot : 256;
        for (int32_t s = 0; s < used; s++)
            n += block[16 * s] != FREE_CELL_BYTE;
    }
    return n;
}

// Run-phase storage records in use: the bumped slots of every size class that are not marked
// freed, and the live blocks of area 15.
inline int32_t storage_in_use()
{
    int32_t n = 0;
    for (int k = 1; k <= SIZE_CLASS_COUNT; k++) {
        const SizeClassTable& table = size_classes[k];
        for (int32_t b = 0; table.blocks && b <= table.current; b++) {
            int32_t bumped = reinterpret_cast<const SlotBlockHeader*>(table.blocks[b])->bumped;
            for (int32_t s = 0; s < bumped; s++)
                n += !((table.freed_bits[b][s >> 6] >> (s & 63)) & 1);
        }
    }
    for (int32_t i = 0; i < area15.next_unused; i++)
        n += area15.blocks[i] != nullptr;
    return n;
}
