// The precedence levels: each reducer scans the token codes for its operators and binds them
// to the nearest values, leaving the result in the leftmost operand's slot.
#include "engine/compile/precedence.h"

#include <array>

#include "engine/compile/declarations.h"
#include "engine/values/errors.h"
#include "engine/values/opcodes.h"
#include "engine/values/snippet.h"
#include "engine/compile/tokenizer.h"

namespace {

// Compiles the text of an expression into Operations. parse_expression_list and parse_element
// gather tokens in a TokenSequence, whose slots have a code, a value and a position;
// reduce_precedence_levels then runs the reducers from the tightest level to the loosest, and
// collect_values takes what is left. A reducer puts its result in one slot and empties the others,
// so slots never move and later levels find their operands by passing over the emptied ones. A
// reducer returns 1 for text it cannot bind, and the parser then raises its own error.
bool is_operator_code(uint8_t code) { return code > LAST_OPERAND_CODE; }

// The nearest value left or right of slot i: emptied slots (operand code, NO_OPERAND) are
// passed over; an operator or the end of the slots gives -1.
int32_t value_left_of(const TokenSequence& s, int32_t i)
{
    // Once `a.b` is bound in `a.b * c`, the search left from `*` passes two emptied slots and
    // finds the result in slot 0.
    for (int32_t j = i - 1; j >= 0; j--) {
        if (s.values[j] != NO_OPERAND)
            return j;
        if (is_operator_code(s.codes[j]))
            return -1;
    }
    return -1;
}

int32_t value_right_of(const TokenSequence& s, int32_t i)
{
    for (int32_t j = i + 1; j < s.count; j++) {
        if (s.values[j] != NO_OPERAND)
            return j;
        if (is_operator_code(s.codes[j]))
            return -1;
    }
    return -1;
}

void empty_slot(TokenSequence& s, int32_t i)
{
    // Both fields must change: with its operator code left in place, the slot would stop the
    // searches for a value and could be bound a second time.
    s.values[i] = NO_OPERAND;
    s.codes[i] = OPERAND_CODE;
}

bool is_unbound(const TokenSequence& s, int32_t i, uint8_t code) { return s.codes[i] == code && s.values[i] == NO_OPERAND; }

// The sets of the precedence levels: the opcodes whose rows give them the level, ascending.
constexpr int level_size(int level)
{
    int n = 0;
    for (const OpcodeFacts& row : OPCODE_FACTS)
        n += row.level == level ? 1 : 0;
    return n;
}
template <int LEVEL>
constexpr std::array<uint8_t, level_size(LEVEL)> build_level_set()
{
    std::array<uint8_t, level_size(LEVEL)> set{};
    int n = 0;
    // This runs at compile time, where a write past the size that level_size counted would not
    // compile.
    for (int opcode = OPCODE_FIRST; opcode <= OPCODE_LAST; opcode++)
        if (opcode_facts(opcode).level == LEVEL)
            set[n++] = static_cast<uint8_t>(opcode);
    return set;
}
// Each template number is the index of the set's reducer in PRECEDENCE_LEVELS. Levels 0 and 16
// have no set, because reduce_member_call and reduce_conditional name their opcodes themselves.
constexpr auto POSTFIX_SET = build_level_set<2>();
constexpr auto PREFIX_SET = build_level_set<3>();
constexpr auto EXPONENT_SET = build_level_set<4>();
constexpr auto MULTIPLICATIVE_SET = build_level_set<5>();
constexpr auto ADDITIVE_SET = build_level_set<6>();
constexpr auto SHIFT_SET = build_level_set<7>();
constexpr auto RELATIONAL_SET = build_level_set<8>();
constexpr auto EQUALITY_SET = build_level_set<9>();
constexpr auto BIT_AND_SET = build_level_set<10>();
constexpr auto BIT_XOR_SET = build_level_set<11>();
constexpr auto BIT_OR_SET = build_level_set<12>();
constexpr auto LOGICAL_AND_SET = build_level_set<13>();
constexpr auto LOGICAL_OR_SET = build_level_set<14>();
constexpr auto ASSIGNMENT_SET = build_level_set<17>();

template <size_t N>
bool in_set(uint8_t code, const std::array<uint8_t, N>& set)
{
    for (uint8_t member : set)
        if (member == code)
            return true;
    return false;
}

// Binds the binary operator at slot i to its nearest values; the result replaces the left one.
int bind_binary(TokenSequence& s, int32_t i)
{
    int32_t left = value_left_of(s, i);
    int32_t right = value_right_of(s, i);
    if (left < 0 || right < 0)
        return 1;
    // The operands are copied out first, because the result overwrites the left slot. The
    // Operation gets the position of its operator and not that of an operand.
    ValueHandle operands[2] = {s.values[left], s.values[right]};
    s.values[left] = make_operation(s.codes[i], 2, operands, s.positions[i]);
    empty_slot(s, i);
    empty_slot(s, right);
    return 0;
}

int reduce_member_call(TokenSequence& s)
{
    // Going left to right makes chains nest: in `a.b(c)` the member operator leaves a.b in slot 0
    // and empties slots 1 and 2, so the call then finds a.b as its left value.
    for (int32_t i = 0; i < s.count; i++) {
        uint8_t code = s.codes[i];
        if (s.values[i] != NO_OPERAND || (code != OP_CALL && code != OP_INDEX && code != OP_MEMBER))
            continue;
        int32_t left = value_left_of(s, i);
        int32_t right = value_right_of(s, i);
        if (left < 0 || right < 0)
            return 1;
        // In `new a.b(c)`, a.b is already bound in the slot right after `new`, so the call becomes
        // one OP_NEW of a.b and its arguments. The result goes to the slot of `new`, and the slot
        // of a.b must then be emptied as well.
        if (code == OP_CALL && left > 0 && is_unbound(s, left - 1, OP_NEW)) {
            ValueHandle operands[2] = {s.values[left], s.values[right]};
            s.values[left - 1] = make_operation(OP_NEW, 2, operands, s.positions[i]);
            s.codes[left - 1] = OPERAND_CODE;
            empty_slot(s, left);
        } else {
            ValueHandle operands[2] = {s.values[left], s.values[right]};
            s.values[left] = make_operation(code, 2, operands, s.positions[i]);
        }
        empty_slot(s, i);
        empty_slot(s, right);
    }
    return 0;
}

int reduce_postfix(TokenSequence& s)
{
    for (uint8_t code : POSTFIX_SET) {
        for (int32_t i = 0; i < s.count; i++) {
            if (!is_unbound(s, i, code))
                continue;
            int32_t left = value_left_of(s, i);
            if (left < 0)
                return 1;
            s.values[left] = make_operation(code, 1, &s.values[left], s.positions[i]);
            empty_slot(s, i);
        }
    }
    return 0;
}

// Innermost first: the rightmost prefix operator binds first. One without a value on its
// right stays unbound, and the list refuses it when the values are collected.
int reduce_prefix(TokenSequence& s)
{
    // In `!~x`, `~` binds first and leaves its Operation in the slot of x, where `!` then finds it
    // as its operand.
    for (int32_t i = s.count - 1; i >= 0; i--) {
        if (s.values[i] != NO_OPERAND || !in_set(s.codes[i], PREFIX_SET))
            continue;
        int32_t right = value_right_of(s, i);
        if (right < 0)
            continue;
        s.values[right] = make_operation(s.codes[i], 1, &s.values[right], s.positions[i]);
        empty_slot(s, i);
    }
    return 0;
}

// Binary levels: rightmost first (right-associative) or leftmost first.
template <size_t N>
int reduce_binary(TokenSequence& s, const std::array<uint8_t, N>& set, bool rightmost_first)
{
    if (rightmost_first) {
        // In `2 ** 3 ** 2` the operator in slot 3 binds first and leaves 3 ** 2 in slot 2; the one
        // in slot 1 then makes 2 ** (3 ** 2) in slot 0. Leftmost first, `1 << 2 << 3` becomes (1
        // << 2) << 3.
        for (int32_t i = s.count - 1; i >= 0; i--)
            if (s.values[i] == NO_OPERAND && in_set(s.codes[i], set) && bind_binary(s, i) != 0)
                return 1;
    } else {
        for (int32_t i = 0; i < s.count; i++)
            if (s.values[i] == NO_OPERAND && in_set(s.codes[i], set) && bind_binary(s, i) != 0)
                return 1;
    }
    return 0;
}

// A run of one operator, leftmost first, becomes one n-ary Operation: `a + b + c` is one
// Operation with three operands, while `a - b + c` is (a - b) + c.
template <size_t N>
int reduce_runs(TokenSequence& s, const std::array<uint8_t, N>& set)
{
    for (int32_t i = 0; i < s.count; i++) {
        uint8_t code = s.codes[i];
        if (s.values[i] != NO_OPERAND || !in_set(code, set))
            continue;
        int32_t first = value_left_of(s, i);
        if (first < 0 || i + 1 >= s.count)
            return 1;
        // Values and operators must alternate, so a run has at most one operator more than values,
        // and the limit on values keeps both arrays in bounds.
        int32_t members[OPERATION_OPERAND_LIMIT + 1];
        int32_t operators[OPERATION_OPERAND_LIMIT + 1];
        int32_t values_taken = 0;
        int32_t operators_taken = 1;
        operators[0] = i;
        bool expect_value = true;
        // In `a + b + c` the first `+` is in slot 1: members becomes 2 and 4, operators 1 and 3,
        // and slot 0 receives one Operation with three operands. A different operator ends the
        // run, and the outer loop reaches it later.
        for (int32_t j = i + 1; j < s.count; j++) {
            if (s.values[j] == NO_OPERAND && !is_operator_code(s.codes[j]))
                continue;  // emptied
            if (s.values[j] != NO_OPERAND) {
                if (!expect_value)
                    return 1;
                // The value in slot first is an operand too, so a run may add at most
                // OPERATION_OPERAND_LIMIT - 1 values.
                if (values_taken + 1 >= OPERATION_OPERAND_LIMIT)
                    return 1;  // the Operation could not hold the run
                members[values_taken++] = j;
                expect_value = false;
            } else if (s.codes[j] == code) {
                if (expect_value)
                    return 1;
                operators[operators_taken++] = j;
                expect_value = true;
            } else {
                break;
            }
        }
        // `a + b + , c` stops at the comma with one value taken and two operators, and is refused
        // here.
        if (values_taken < 1 || values_taken < operators_taken)
            return 1;  // an operator of the run lacks its right operand
        ValueHandle operands[OPERATION_OPERAND_LIMIT];
        operands[0] = s.values[first];
        for (int32_t k = 0; k < values_taken; k++)
            operands[k + 1] = s.values[members[k]];
        s.values[first] = make_operation(code, values_taken + 1, operands, s.positions[i]);
        for (int32_t k = 0; k < values_taken; k++)
            empty_slot(s, members[k]);
        for (int32_t k = 0; k < operators_taken; k++)
            empty_slot(s, operators[k]);
    }
    return 0;
}

// `a ? b : c ? d : e` is a ? b : (c ? d : e): the rightmost '?' binds first.
int reduce_conditional(TokenSequence& s)
{
    // In `a ? b : c ? d : e` the '?' in slot 5 binds first and leaves its result in slot 4, where
    // the '?' in slot 1 then finds its else value.
    for (int32_t i = s.count - 1; i >= 0; i--) {
        if (!is_unbound(s, i, OP_CONDITIONAL))
            continue;
        int32_t condition = value_left_of(s, i);
        int32_t then_value = value_right_of(s, i);
        if (condition < 0 || then_value < 0)
            return 1;
        int32_t colon = -1;
        // Only emptied slots may lie between the middle value and its colon. Assignment is a later
        // level, so in `a ? b = 1 : c` the `=` is still unbound here and the text is refused.
        for (int32_t j = then_value + 1; j < s.count; j++) {
            if (is_unbound(s, j, OP_COLON)) {
                colon = j;
                break;
            }
            if (s.values[j] != NO_OPERAND || is_operator_code(s.codes[j]))
                return 1;
        }
        if (colon < 0)
            return 1;
        int32_t else_value = value_right_of(s, colon);
        if (else_value < 0)
            return 1;
        ValueHandle operands[3] = {s.values[condition], s.values[then_value], s.values[else_value]};
        s.values[condition] = make_operation(OP_CONDITIONAL, 3, operands, s.positions[i]);
        empty_slot(s, i);
        empty_slot(s, colon);
        empty_slot(s, then_value);
        empty_slot(s, else_value);
    }
    return 0;
}

// The flag is true for the two right-associative levels, exponent and assignment. Levels that use
// reduce_runs may make Operations with more than two operands, while those that use reduce_binary
// make exactly two, so `a == b == c` becomes (a == b) == c.
int reduce_exponent(TokenSequence& s) { return reduce_binary(s, EXPONENT_SET, true); }
int reduce_multiplicative(TokenSequence& s) { return reduce_runs(s, MULTIPLICATIVE_SET); }
int reduce_additive(TokenSequence& s) { return reduce_runs(s, ADDITIVE_SET); }
int reduce_shift(TokenSequence& s) { return reduce_binary(s, SHIFT_SET, false); }
int reduce_relational(TokenSequence& s) { return reduce_binary(s, RELATIONAL_SET, false); }
int reduce_equality(TokenSequence& s) { return reduce_binary(s, EQUALITY_SET, false); }
int reduce_bit_and(TokenSequence& s) { return reduce_runs(s, BIT_AND_SET); }
int reduce_bit_xor(TokenSequence& s) { return reduce_runs(s, BIT_XOR_SET); }
int reduce_bit_or(TokenSequence& s) { return reduce_runs(s, BIT_OR_SET); }
int reduce_logical_and(TokenSequence& s) { return reduce_runs(s, LOGICAL_AND_SET); }
int reduce_logical_or(TokenSequence& s) { return reduce_runs(s, LOGICAL_OR_SET); }
int reduce_assignment(TokenSequence& s) { return reduce_binary(s, ASSIGNMENT_SET, true); }

using Reducer = int (*)(TokenSequence&);
// The reducer of each level, applied in this order to the levels present; levels 1 and 15
// have none.
constexpr Reducer PRECEDENCE_LEVELS[PRECEDENCE_LEVEL_COUNT] = {
    reduce_member_call,     // 0: call, index, member, new
    nullptr,                // 1
    reduce_postfix,         // 2: x++ x--
    reduce_prefix,          // 3: ++x --x ! ~ typeof
    reduce_exponent,        // 4: **
    reduce_multiplicative,  // 5: * / %
    reduce_additive,        // 6: + -
    reduce_shift,           // 7: << >> >>>
    reduce_relational,      // 8: >= > <= < instanceof
    reduce_equality,        // 9: == === != !==
    reduce_bit_and,         // 10: &
    reduce_bit_xor,         // 11: ^
    reduce_bit_or,          // 12: |
    reduce_logical_and,     // 13: &&
    reduce_logical_or,      // 14: ||
    nullptr,                // 15
    reduce_conditional,     // 16: ? :
    reduce_assignment,      // 17: = += -= *= /= %= &= |= ^=
};

bool ends_with_operand(const TokenSequence& s)
{
    // The sequence must not be empty, or the index would be -1. This runs before any reduction, so
    // a postfix operator still has its own code, while a trailing comma or binary operator is
    // caught here.
    uint8_t last = s.codes[s.count - 1];
    return last == OPERAND_CODE || last == OP_POSTFIX_INCREMENT || last == OP_POSTFIX_DECREMENT;
}

// Collects the values left after the reduction; a left-over operator other than the comma
// makes *bad true. Returns the count, which stops at limit.
int32_t collect_values(const TokenSequence& s, ValueHandle* values, int limit, bool add_references, bool* bad)
{
    int32_t n = 0;
    *bad = false;
    // Values past the limit are not looked at, so a count equal to limit may mean that more were
    // left.
    for (int32_t i = 0; i < s.count && n < limit; i++) {
        if (s.values[i] != NO_OPERAND) {
            values[n++] = add_references ? add_ref(s.values[i]) : s.values[i];
        } else if (is_operator_code(s.codes[i]) && s.codes[i] != OP_COMMA) {
            *bad = true;
            return n;
        }
    }
    return n;
}

}  // namespace

int reduce_precedence_levels(TokenSequence& sequence)
{
    // Lower levels bind tighter, so the order matters: `x = a + b` must have its sum bound before
    // the assignment looks for its right value. A level not marked in the sequence is skipped
    // without a scan.
    for (int level = 0; level < PRECEDENCE_LEVEL_COUNT; level++)
        if (sequence.levels[level] && PRECEDENCE_LEVELS[level] && PRECEDENCE_LEVELS[level](sequence) != 0)
            return 1;
    return 0;
}

char* parse_expression_list(char* text, ValueHandle* values, int limit, int32_t* count, bool add_references)
{
    NestingGuard guard(ERR_BAD_EXPRESSION_OPERATOR, text);
    TokenSequence& s = guard.fresh_sequence();
    *count = 0;
    char* p = skip_blanks(text);
    function_defined = 0;
    // A function definition ends the list at its closing brace. The flag is cleared just before
    // the loop, so a function compiled earlier does not end this list.
    while (*p != 0 && *p != ';' && !function_defined) {
        p = skip_blanks(read_token(p, s));
        if (s.count > TOKEN_SLOT_LIMIT)
            raise_parse_error(ERR_BAD_EXPRESSION_OPERATOR, make_snippet(text, 120));
    }
    // Text with no tokens is no error here: the count stays 0, and parse_var and parse_let_const
    // refuse it themselves.
    if (s.count > 0) {
        if (!ends_with_operand(s) || reduce_precedence_levels(s) != 0)
            raise_parse_error(ERR_BAD_EXPRESSION_FORMAT, make_snippet(text, 120));
        bool bad;
        int32_t n = collect_values(s, values, limit, add_references, &bad);
        if (bad)
            raise_parse_error(ERR_BAD_EXPRESSION_FORMAT, make_snippet(text, 120));
        // collect_values stops at limit, so reaching it counts as too many: a limit of 256 lets
        // 255 values through.
        if (n >= limit)
            raise_parse_error(ERR_BAD_EXPRESSION_ARGUMENT_COUNT, make_snippet(text, 120));
        *count = n;
    }
    if (*p == ';')
        p++;
    return p;
}

char* parse_element(char* text, ValueHandle* values, int32_t* count)
{
    NestingGuard guard(ERR_BAD_JSON_OPERATOR, text);
    TokenSequence& s = guard.fresh_sequence();
    *count = 0;
    char* p = skip_blanks(text);
    // The comma ends an element and never enters the sequence, whereas in parse_expression_list it
    // is a token that separates the values.
    while (*p != 0 && *p != ',') {
        if (*p == ';')
            raise_parse_error(ERR_JSON_SEMICOLON);
        p = skip_blanks(read_token(p, s));
        if (s.count > TOKEN_SLOT_LIMIT)
            raise_parse_error(ERR_BAD_JSON_OPERATOR, make_snippet(text, 120));
    }
    if (s.count > 0) {
        if (!ends_with_operand(s) || reduce_precedence_levels(s) != 0)
            raise_parse_error(ERR_BAD_JSON_ELEMENT, make_snippet(text, 120));
        bool bad;
        *count = collect_values(s, values, ELEMENT_VALUE_LIMIT, true, &bad);
        if (bad)
            raise_parse_error(ERR_BAD_JSON_ELEMENT, make_snippet(text, 120));
    }
    // Just one comma is taken. In `1,,2` the next call therefore starts at the second comma and
    // returns a count of 0, which the literal readers refuse.
    if (*p == ',')
        p++;
    return p;
}
