// A fresh engine for each test, connected to the host and the built-ins: empty areas, a seeded
// name table, an empty journal and the host's catch point armed.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/values/control_stack.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"
#include "engine/values/storage_areas.h"
#include "engine/values/value_cells.h"
#include "host/engine_connection.h"
#include "host/journal.h"
#include "host/module_table.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        connect_engine();
        reset_storage_areas();
        reset_cell_blocks();
        clear_journal();
        clear_module_table();
        seed_name_table();
        std::memset(stop_point_flags, 0, sizeof stop_point_flags);
        entry_call_running = 0;
        exception_pending = 0;
        running_module = 0;
        running_position = 0;
        parse_line = 0;  // the line an earlier test's compile left would show in error positions
        loading_module = 0;
        arm_host_catch_point();
    }
    void TearDown() override
    {
        reset_storage_areas();
        reset_cell_blocks();
        clear_journal();
    }
    void enter_run_phase() { reclaim_mode = 1; }
};

// Runs body and returns the jump it raised; fails the test when it raised none.
template <class Body>
ScriptJump expect_jump(Body body)
{
    try {
        body();
    } catch (const ScriptJump& jump) {
        return jump;
    }
    ADD_FAILURE() << "no jump was raised";
    return ScriptJump{-1, 0};
}

// All the journal holds: its spilled chunks, oldest first, then the buffer.
inline std::string journal_text()
{
    OutputChunk* oldest = journal_newest;
    while (oldest && oldest->older)
        oldest = oldest->older;
    std::string text;
    for (OutputChunk* c = oldest; c; c = c->newer)
        text.append(c->text, static_cast<size_t>(c->length));
    return text.append(journal_buffer, static_cast<size_t>(journal_used));
}

// The message text of the error value a raise carried.
inline std::string raised_message(const ScriptJump& jump)
{
    ErrorFields fields = error_fields(jump.value);
    return std::string(fields.message, fields.message_length);
}
