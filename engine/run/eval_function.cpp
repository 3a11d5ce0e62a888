// eval(s): the String is compiled as a statement list, run in the current scope and released
// again, so that code made at run time never outlives its call.
#include <cstring>

#include "engine/compile/compile_state_scope.h"
#include "engine/run/completion.h"
#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/run/operand_guard.h"
#include "engine/compile/statement_compiler.h"
#include "engine/compile/tokenizer.h"
#include "engine/values/statement_list.h"

namespace {

constexpr int32_t EVAL_TEXT_LIMIT = 256;
constexpr int32_t EVAL_LIST_INLINE = buffer_size(256, 4);

// A break, continue or return that a statement of the eval text left pending goes on as a
// jump from here: eval may stand inside an expression, where no statement runner would see
// the signal before something else overrode it.
void send_pending_signal_on()
{
    ArrivedValue held(pending_signal);
    pending_signal = 0;
    JumpKind kind = held.value == BREAK_SIGNAL      ? JUMP_BREAK
                    : held.value == CONTINUE_SIGNAL ? JUMP_CONTINUE
                                                    : JUMP_RETURN;
    int32_t target = find_jump_target(kind);
    jump_to_frame(target, held.pass());
}

}  // namespace

// The value of the last statement, or the String itself when the text holds no statement.
ValueHandle eval_string(uint8_t* op)
{
    OperandGuard source(evaluate(operation_operand(op, 0)));
    if (value_type(source.value) != TYPE_STRING)
        raise_eval_error(ERR_EVAL_NOT_STRING);
    int32_t length = string_length(source.value);
    if (length >= EVAL_TEXT_LIMIT)
        raise_eval_error(ERR_EVAL_TEXT_TOO_LONG);
    char text[EVAL_TEXT_LIMIT];
    std::memcpy(text, string_text(source.value), static_cast<size_t>(length));
    text[length] = 0;
    StatementList<EVAL_LIST_INLINE> statements(RELEASE_STATEMENTS);
    {
        CompileStateScope state;
        loading_module = running_module;
        parse_line = static_cast<uint16_t>(running_position & 0xFFFF);
        line_start = text;
        compile_mark = 0x80;  // no debugger stop points in eval code
        compile_statement_list(text, &statements.list, true, true);
    }
    if (statements.list.count == 0)
        return source.take();
    source.replace(VALUE_UNDEFINED);
    OperandGuard value(VALUE_UNDEFINED);
    for (int32_t i = 0; i < statements.list.count && pending_signal == 0; i++)
        value.replace(evaluate(statements.list.items[i]));
    if (pending_signal != 0)
        send_pending_signal_on();  // the value and the compiled code go with the guards
    // The result may be a literal of the compiled code: pinned while the code is released.
    ValueHandle result = value.take();
    add_ref_get_count(result);
    statements.give_back();
    drop_ref_keep(result);
    return result;
}
