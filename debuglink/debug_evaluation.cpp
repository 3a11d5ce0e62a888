// Compiling and running the debugger's expressions in evaluation mode, and the replies that
// report them.
#include "debuglink/debug_evaluation.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "debuglink/link_framing.h"
#include "engine/compile/compile_state_scope.h"
#include "engine/compile/declarations.h"
#include "engine/compile/source_scanner.h"
#include "engine/compile/statement_compiler.h"
#include "engine/compile/tokenizer.h"
#include "engine/run/completion.h"
#include "engine/run/evaluator.h"
#include "engine/run/operand_guard.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/control_stack.h"
#include "engine/values/debugger_hooks.h"
#include "engine/values/errors.h"
#include "engine/values/handle_list.h"
#include "engine/values/value_text.h"

namespace {

// Debugger text is compiled into a statement list, run inside the live engine, and its value or
// error formatted as a reply payload. Compiling, running and producing a value's text each go
// through in_evaluation_mode, which turns the exceptions it catches into a DebugOutcome. Its scope
// object saves the engine globals that the work disturbs and puts them back afterwards. The mode
// flag is cleared on exit rather than restored, so one such step must not run inside another.
constexpr int32_t RESULT_TEXT_LIMIT = 16364;  // the text of an '=' reply
constexpr int32_t ERROR_REPLY_LIMIT = 4075;   // the text of a '#' reply

// Evaluation mode and the compile and run state that an evaluation borrows, put back on
// every way out (an expression's parse error leaves the compiler mid-text).
struct EvaluationModeScope {
    // Members are initialized before the constructor body turns the mode on, and this one is
    // destroyed after the destructor body, so the compile state is put back last.
    CompileStateScope compile_state;
    int run_module = running_module;
    uint32_t run_position = running_position;
    int pending = exception_pending;
    int32_t control_depth = control_stack.depth;
    EvaluationModeScope() { debug_eval_mode = true; }
    EvaluationModeScope(const EvaluationModeScope&) = delete;
    EvaluationModeScope& operator=(const EvaluationModeScope&) = delete;
    ~EvaluationModeScope()
    {
        debug_eval_mode = false;
        running_module = run_module;
        running_position = run_position;
        exception_pending = pending;
        // Work that throws can leave control frames above the saved depth; they are dropped here.
        drop_control_frames(control_depth);
        // Cleared, not restored, so a signal raised by an expression cannot act on the interrupted
        // script.
        pending_signal = 0;
    }
};

// Runs work in evaluation mode; what it raises becomes the outcome's error.
template <class Work>
DebugOutcome in_evaluation_mode(Work work)
{
    // Declared outside the try block, so the handlers below run before its destructor. An
    // exception of another type passes through, with the state still put back.
    EvaluationModeScope scope;
    try {
        work();
        return {true, VALUE_UNDEFINED};
    } catch (const DebugEvalTrap& trap) {
        return {false, trap.error};
    } catch (const ScriptJump& jump) {  // a signal has no target inside an expression
        return {false, is_signal(jump.value) ? VALUE_UNDEFINED : jump.value};
    } catch (const std::bad_alloc&) {
        // The destructor would clear the flag only after the return value is built, and the record
        // must be made with the mode already off.
        debug_eval_mode = false;
        return {false, make_no_memory_record()};
    }
}

// The limit counts bytes, not characters.
std::string cut(std::string text, size_t limit)
{
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

}  // namespace

DebugStatements& DebugStatements::operator=(DebugStatements&& other) noexcept
{
    // Without this test a self-assignment would release its own statements. Emptying other below
    // leaves one owner for each reference.
    if (this != &other) {
        release();
        items = std::move(other.items);
        other.items.clear();
    }
    return *this;
}

void DebugStatements::release()
{
    for (ValueHandle h : items)
        release_value(h);
    // Emptying the list makes a second call harmless, such as the destructor's after an explicit
    // release.
    items.clear();
}

DebugOutcome compile_debug_text(char* text, int module, DebugStatements* out)
{
    HandleList list = {0, 0, 0, nullptr};
    // Frees the list on every way out, including an exception that in_evaluation_mode does not
    // catch.
    struct ListOwner {
        HandleList* list;
        ~ListOwner() { free_handle_list(list); }
    } owner{&list};
    DebugOutcome outcome = in_evaluation_mode([&] {
        loading_module = module;
        parse_line = 1;
        line_start = text;
        compile_mark = 0x80;  // no stop points inside the debugger's own expressions
        blank_comments(text);
        compile_statement_list(text, &list, true, true);
    });
    // Handed over before the outcome is tested, so that after a parse error the release below also
    // covers the statements already finished. It drops whatever out held before as well.
    for (int32_t i = 0; i < list.count; i++)
        out->items.push_back(list.items[i]);
    if (!outcome.ok) {
        out->release();
        reset_declaration_state();  // the compile stopped part way through a text of its own
    }
    return outcome;
}

DebugOutcome run_debug_statements(const DebugStatements& statements, ValueHandle* last)
{
    *last = VALUE_UNDEFINED;
    return in_evaluation_mode([&] {
        // Holds the latest value while the next statement runs. If one raises, *last keeps the
        // undefined set above, since it is assigned only after the loop.
        OperandGuard value(VALUE_UNDEFINED);
        for (ValueHandle statement : statements.items)
            value.replace(evaluate(statement));
        *last = add_ref(value.take());
    });
}

bool debug_value_text(ValueHandle value, bool quoted, std::string* out)
{
    char initial[256];
    TextBuilder buffer(initial, sizeof initial);
    int32_t length = 0;
    const char* text = nullptr;
    DebugOutcome outcome = in_evaluation_mode([&] {
        if (quoted) {
            text = append_value_text(value, buffer, 1);
            // Length and address are read after the append, because the builder may have outgrown
            // initial and moved its text.
            length = buffer.used;
            text = buffer.text;
        } else {
            text = value_to_text(value, &length, buffer);
        }
    });
    if (!outcome.ok) {
        // The caller learns only that there is no text, so the error value is disposed of here.
        free_if_unreferenced(outcome.error);
        return false;
    }
    // Copied before returning, as text may point into the local buffer.
    out->assign(text, static_cast<size_t>(length));
    return true;
}

void send_eval_result(char kind, const char* step, ValueHandle value, bool at_stop)
{
    std::string payload;
    if (kind == '=') {
        std::string text;
        if (!debug_value_text(value, false, &text)) {
            // Recurses once at most: the '#' branch with undefined sends "#EVAL ERROR" and asks
            // for no value text.
            send_eval_result('#', "EVAL", VALUE_UNDEFINED, at_stop);
            return;
        }
        // The added 1 is the leading '=': 16363 bytes of text are sent, while 16364 are replaced
        // by a fixed error reply instead of being cut.
        if (text.size() + 1 > static_cast<size_t>(RESULT_TEXT_LIMIT))
            payload = "#ERROR: \x95]\x89\xBF\x8C\x8B\x89\xCA\x82\xCC\x95\xB6\x8E\x9A\x97\xF1\x82\xAA\x92\xB7\x82\xB7"
                      "\x82\xAC\x82\xDC\x82\xB7\x81"
                      "B";
        else
            payload = "=" + text;
    } else if (value_type(value) == TYPE_ERROR) {
        ErrorFields e = error_fields(value);
        payload = "#" + std::string(step) + " ERROR: CODE=" + std::string(e.code, static_cast<size_t>(e.code_length)) +
                  ", MESSAGE='" + std::string(e.message, static_cast<size_t>(e.message_length)) + "'";
        // The limit covers the whole payload, prefix included, so a long message loses its end and
        // the closing quote.
        payload = cut(payload, ERROR_REPLY_LIMIT);
    } else if (value_type(value) == TYPE_STRING) {
        payload = "#" + std::string(step) + " ERROR: MESSAGE='" +
                  std::string(string_text(value), static_cast<size_t>(string_length(value))) + "'";
        payload = cut(payload, ERROR_REPLY_LIMIT);
    } else {
        // Reached with undefined, as when a signal ended the evaluation or the value had no text.
        payload = "#" + std::string(step) + " ERROR";
    }
    // At a stop a failed link throws LinkFailure to the caller; otherwise the failure is swallowed
    // and the script runs on.
    if (at_stop)
        debug_send_payload(payload);
    else
        send_payload_unasked(payload);
}
