// The run of the console mode. Everything before the entry call lands at the first catch
// point, which writes its S record; the entry call's own catch point writes the console's
// error line. Allocation failures of the C++ library are reported as the error 1400.
#include "host/console_mode.h"

#include <cstring>
#include <new>

#include "engine/run/stack_depth.h"
#include "engine/values/control_stack.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/values/global_variables.h"
#include "engine/values/handle_list.h"
#include "engine/values/statement_list.h"
#include "engine/compile/literals.h"
#include "engine/compile/source_scanner.h"
#include "engine/values/value_cells.h"
#include "host/configuration.h"
#include "host/entry_call.h"
#include "host/error_records.h"
#include "host/db/connections.h"
#include "host/journal.h"
#include "host/module_loader.h"
#include "host/module_table.h"
#include "host/request_run.h"
#include "host/request_token.h"

namespace {

void bind_items(const std::vector<std::string>& items)
{
    for (const std::string& item : items) {
        std::string text = item;
        uint32_t name;
        ValueHandle value;
        parse_object_member(text.data(), &name, &value);
        set_global_variable(name, value);
        free_if_unreferenced(value);
    }
    for (uint32_t n = 0; n <= VALUE_NULL; n++)
        set_global_variable(n, n);
}

// Modules, VAR items, constants, top-level code and the compiled entry call (0 when the
// text holds no token).
ValueHandle prepare_run(const char* entry_text, const std::vector<std::string>& items, HandleList* top)
{
    load_all_modules(top);
    reclaim_mode = 1;
    bind_items(items);
    for (int32_t i = 0; i < top->count; i++)
        free_if_unreferenced(evaluate(top->items[i]));
    int main_module = module_count();
    set_module_path(main_module, "MainScript");
    running_position = 0;
    std::string text(entry_text);
    blank_comments(text.data());
    compile_mark = 0x80;
    loading_module = main_module;
    parse_line = 1;
    ValueHandle call = 0;
    struct MarkReset {
        ~MarkReset() { compile_mark = 0; }
    } reset;
    compile_top_call(text.data(), &call);
    return call;
}

void end_run()
{
    if (configuration.log_file[0] != 0)
        write_journal(configuration.log_file);
    rollback_all_connections();
}

}  // namespace

void run_console_mode(const char* entry_text, const std::vector<std::string>& items)
{
    mark_stack_start();
    StatementList<> top(KEEP_STATEMENTS);  // the top-level code lives as long as the run
    ValueHandle call = 0;
    try {
        call = prepare_run(entry_text, items, &top.list);
    } catch (const ScriptJump& jump) {
        write_error_response(jump.value, false);
        emit_token_record(request_refused);
        end_run();
        return;
    } catch (const std::bad_alloc&) {
        write_error_response(make_no_memory_record(), false);
        emit_token_record(request_refused);
        end_run();
        return;
    }
    arm_host_catch_point();
    entry_call_running = 1;
    try {
        if (call != 0)
            free_if_unreferenced(evaluate(call));
    } catch (const ScriptJump& jump) {
        write_console_error(jump.value);
    } catch (const std::bad_alloc&) {
        write_console_error(make_no_memory_record());
    }
    end_run();
}
