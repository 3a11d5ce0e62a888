// compile_top_call: the tokens of the entry call text up to its first ';', reduced by the
// precedence levels; the text must leave a single call.
#include "host/entry_call.h"

#include "engine/compile/declarations.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/compile/precedence.h"
#include "engine/values/opcodes.h"
#include "engine/values/snippet.h"
#include "engine/compile/token_sequence.h"
#include "engine/compile/tokenizer.h"

namespace {
// Sets up the parser's line and function state, collects tokens into a sequence taken from the
// nesting guard, and reduces them in place. The surviving slots are then searched for the one
// operand that counts. The caller's handle is cleared first and filled last, so an empty text and
// a raised error both leave it 0.
constexpr int TOKEN_LIMIT = 32;
}  // namespace

void compile_top_call(char* text, ValueHandle* out)
{
    *out = 0;
    line_start = text;
    char* p = skip_blanks(text);
    function_defined = 0;
    NestingGuard guard(ERR_BAD_ENTRY_CALL_OPERATOR, text);
    TokenSequence& s = guard.fresh_sequence();
    while (*p != 0 && *p != ';' && !function_defined && s.count < TOKEN_LIMIT) {
        int32_t before = s.count;
        p = skip_blanks(read_token(p, s));
        // A pass that adds no token ends the loop, so it cannot spin on one spot; what was
        // gathered so far is still judged below.
        if (s.count == before)
            break;
    }
    // Reaching the limit is itself refused, so the longest accepted text has 31 tokens.
    if (s.count >= TOKEN_LIMIT || function_defined)
        raise_parse_error(ERR_BAD_ENTRY_CALL_OPERATOR, make_snippet(text, 120));
    if (s.count == 0)
        return;
    uint8_t last = s.codes[s.count - 1];
    if (last > OP_POSTFIX_DECREMENT || reduce_precedence_levels(s) != 0)
        raise_parse_error(ERR_BAD_ENTRY_CALL_FORMAT, make_snippet(text, 120));
    ValueHandle operands[3];
    int n = 0;
    for (int32_t i = 0; i < 3 && i < s.count; i++) {
        if (s.values[i] != NO_OPERAND) {
            operands[n++] = s.values[i];
        } else if (s.codes[i] > LAST_OPERAND_CODE && s.codes[i] != OP_COMMA) {
            raise_parse_error(ERR_BAD_ENTRY_CALL_FORMAT, make_snippet(text, 120));
        }
    }
    // Two operands around a comma get here with n = 2 and raise 1725, not 1730. Testing n first
    // also keeps operands[0] from being read while unset.
    if (n != 1 || value_type(operands[0]) != TYPE_OPERATION || operation_opcode(operands[0]) != OP_CALL)
        raise_eval_error(ERR_BAD_ENTRY_CALL);
    *out = add_ref(operands[0]);
}
