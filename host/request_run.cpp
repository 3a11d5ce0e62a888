// A request's run between two catch points: everything before the entry call lands at the
// first, whose S record ends the response; the entry call's own errors land at the second.
#include "host/request_run.h"

#include <new>
#include <string>

#include "engine/values/control_stack.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/run/stack_depth.h"
#include "engine/values/global_variables.h"
#include "engine/compile/literals.h"
#include "engine/compile/source_scanner.h"
#include "engine/values/storage_areas.h"
#include "host/configuration.h"
#include "host/debugger_seams.h"
#include "host/entry_call.h"
#include "host/entry_call_limits.h"
#include "host/error_records.h"
#include "host/front_output.h"
#include "host/db/connections.h"
#include "host/journal.h"
#include "host/module_loader.h"
#include "host/module_table.h"
#include "platform/clock.h"
#include "platform/signals.h"
#include "host/request_reader.h"
#include "host/request_token.h"
#include "host/response_stream.h"

bool request_refused = false;

namespace {

// The configuration's VAR items (and client_ip), then the constants holding themselves.
void bind_var_items()
{
    for (const std::string& item : var_items.items) {
        std::string text = item;
        uint32_t name;
        ValueHandle value;
        parse_object_member(text.data(), &name, &value);
        set_global_variable(name, value);
        release_value(value);  // the member's own reference; the global holds one
    }
    for (uint32_t n = VALUE_UNDEFINED; n <= VALUE_NULL; n++)
        set_global_variable(n, n);
}

// The request's entry call text, compiled as the text of the module MainScript and checked
// against what a client may call (0 when the text holds no token). It is compiled once the
// modules are loaded and before any of their top-level code runs, so that a refused entry
// call leaves the run without any effect of code.
ValueHandle compile_request_entry_call()
{
    // The VAR items and the top-level code that follow are compiled and run in the module
    // state that the loading left.
    struct CompileStateReset {
        int loading = loading_module;
        int running = running_module;
        ~CompileStateReset()
        {
            loading_module = loading;
            running_module = running;
            compile_mark = 0;
        }
    } reset;
    int main_module = add_main_script_module();
    running_module = main_module;
    running_position = 0;
    std::string text(entry_call_text, static_cast<size_t>(entry_call_length));
    blank_comments(text.data());
    loading_module = main_module;
    parse_line = 1;
    compile_mark = 0x80;
    ValueHandle call;
    compile_top_call(text.data(), &call);
    if (call != 0)
        check_request_entry_call(call, top_level_list, text.c_str());
    return call;
}

// Everything up to the compiled entry call (0 when its text holds no token).
ValueHandle prepare_entry_call(int argc, char** argv, bool command_line_form)
{
    if (command_line_form)
        take_command_line_request(argv[1]);
    else
        read_request_body();
    read_request_records();
    if (command_line_form) {
        if (argc != 3) {
            request_refused = true;
            raise_eval_error(ERR_TOKEN_REFUSED);
        }
        bind_command_line_variables(argv[2]);
    } else {
        check_request_token(token_echo.key, token_echo.digest, now_seconds());
    }
    if (entry_call_length < 1) {
        request_refused = true;
        raise_eval_error(ERR_NO_ENTRY_CALL);
    }
    if (module_count() == 0) {
        request_refused = true;
        raise_eval_error(ERR_NO_MODULES);
    }
    load_all_modules(&top_level_list);
    ValueHandle call = compile_request_entry_call();
    reclaim_mode = 1;
    bind_var_items();
    for (int32_t i = 0; i < top_level_list.count; i++)
        free_if_unreferenced(evaluate(top_level_list.items[i]));
    return call;
}

// After the C or S record: the token record, then nothing more reaches the response. A web
// server ends the process once the response is closed, so from then on it is held off until
// the journal is written and the connections are rolled back.
void end_run()
{
    emit_token_record(request_refused);
    hold_termination_signal();
    close_response();
    if (configuration.log_file[0] != 0)
        write_journal(configuration.log_file);
    rollback_all_connections();
#if SCRIPTRUN_DEBUGGER
    host_debugger_seams.end_run();
#endif
}

}  // namespace

int run_request(int argc, char** argv, bool command_line_form)
{
    mark_stack_start();  // the modules' top-level code runs before any call
    ValueHandle call = 0;
    try {
        call = prepare_entry_call(argc, argv, command_line_form);
    } catch (const ScriptJump& jump) {
        write_error_response(jump.value, false);
        end_run();
        return 0;
    } catch (const std::bad_alloc&) {
        write_error_response(make_no_memory_record(), false);
        end_run();
        return 0;
    }
    arm_host_catch_point();
    entry_call_running = 1;
    try {
        if (call != 0)
            free_if_unreferenced(evaluate(call));
        write_completion_record();
    } catch (const ScriptJump& jump) {
        write_error_response(jump.value, true);
    } catch (const std::bad_alloc&) {
        write_error_response(make_no_memory_record(), true);
    }
    end_run();
    return 0;
}
