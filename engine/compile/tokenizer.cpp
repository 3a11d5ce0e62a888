// read_token: one token of an expression per call. Operators store their opcode as the token
// code; literals, names, calls, groups, indexes and the constructs of reserved words store
// values. Reserved words at an operand position are parsed as at the start of a statement.
#include "engine/compile/tokenizer.h"

#include <cstring>
#include <iterator>

#include "engine/values/character_classes.h"
#include "engine/values/errors.h"
#include "engine/compile/literals.h"
#include "engine/values/name_table.h"
#include "engine/compile/precedence.h"
#include "engine/compile/reserved_words.h"
#include "engine/values/opcodes.h"
#include "engine/values/snippet.h"
#include "engine/compile/source_scanner.h"

const char* line_start = "";
const char* (*regexp_literal_compiler)(const char* text, ValueHandle* out) = nullptr;

namespace {

constexpr int ARGUMENT_LIMIT = 256;

// Calls of the built-in constructors by predefined name id 15-24.
struct BuiltinCallRow {
    uint8_t opcode;
    uint8_t minimum;
    uint16_t maximum;
    bool own_opcode;         // compiled as its own Operation when followed by '(' or alone
    bool checked_after_new;  // `new` checks the argument count too
};
constexpr uint32_t FIRST_BUILTIN_CALL_ID = ID_NUMBER;
constexpr BuiltinCallRow BUILTIN_CALL_OPCODES[] = {
    {OP_NUMBER, 0, 1, false, true},           // 15 Number
    {OP_INTEGER, 0, 1, true, true},           // 16 Integer
    {OP_FLOAT, 0, 1, true, true},             // 17 Float
    {OP_DATE, 0, 7, false, true},             // 18 Date
    {OP_ERROR, 1, 2, true, true},             // 19 Error
    {OP_REGEXP, 1, 2, true, true},            // 20 RegExp
    {OP_STRING, 0, 1, false, true},           // 21 String
    {OP_ARRAY, 0, 256, true, true},           // 22 Array
    {OP_HASH, 0, 256, false, false},          // 23 Hash
    {OP_EXCEPTION, 1, 2, true, true},         // 24 Exception
};
static_assert(std::size(BUILTIN_CALL_OPCODES) == ID_EXCEPTION - ID_NUMBER + 1);

const BuiltinCallRow* find_builtin_call(uint32_t id)
{
    if (id < FIRST_BUILTIN_CALL_ID || id > ID_EXCEPTION)
        return nullptr;
    return &BUILTIN_CALL_OPCODES[id - FIRST_BUILTIN_CALL_ID];
}

[[noreturn]] void raise_bad_token(const char* token_text)
{
    raise_parse_error(ERR_BAD_TOKEN, make_snippet(token_text, 100));
}

[[noreturn]] void raise_bad_argument_count(const char* token_text)
{
    raise_parse_error(ERR_BAD_TOKEN_ARGUMENT_COUNT, make_snippet(token_text, 100));
}

}  // namespace

char* parse_bracketed_list(char* open, char close, ValueHandle* values, int limit, int32_t* count,
                           bool add_references)
{
    char* inside = open + 1;
    char* end = find_closing_bracket(inside, close, *open);
    if (!end)
        raise_parse_error(ERR_UNCLOSED_BRACKET, &close, open, make_snippet(inside, 120));
    *end = 0;
    char* rest = parse_expression_list(inside, values, limit, count, add_references);
    if (*rest != 0) {
        char left_over[SNIPPET_BUFFER_BYTES];
        std::strcpy(left_over, make_snippet(rest, 20));
        raise_parse_error(ERR_TEXT_AFTER_BRACKET, left_over, open, make_snippet(inside, 120));
    }
    *end = close;
    return end + 1;
}

namespace {

void put_operator(TokenSequence& sequence, int32_t slot, Opcode code)
{
    sequence.codes[slot] = static_cast<uint8_t>(code);
    sequence.values[slot] = NO_OPERAND;
    int level = opcode_facts(code).level;
    if (level >= 0)
        sequence.levels[level] = true;
    sequence.count = slot + 1;
}

void put_operand(TokenSequence& sequence, int32_t slot, uint32_t value, uint32_t position)
{
    sequence.codes[slot] = OPERAND_CODE;
    sequence.values[slot] = value;
    sequence.positions[slot] = position;
    sequence.count = slot + 1;
}

// The argument list of a call: storage of n + 1 words {n, arguments...}.
uint32_t make_argument_list(const ValueHandle* values, int32_t n)
{
    uint8_t* words;
    StorageHandle list = alloc_storage(4 * (n + 1), &words);
    store_i32(words, n);
    for (int32_t i = 0; i < n; i++)
        store_u32(words + 4 * (i + 1), values[i]);
    return list;
}

// `Integer`, `Float`, `Error`, `RegExp`, `Array` and `Exception` as their own Operation.
char* read_builtin_call(char* p, const BuiltinCallRow& row, TokenSequence& sequence, int32_t slot,
                        const char* token_text, uint32_t position)
{
    p = skip_blanks(p);
    ValueHandle values[ARGUMENT_LIMIT];
    int32_t n = 0;
    if (*p == '(')
        p = parse_bracketed_list(p, ')', values, ARGUMENT_LIMIT, &n, false);
    else if (*p == '.')
        raise_bad_token(token_text);
    if (n < row.minimum || n > row.maximum || n > OPERATION_OPERAND_LIMIT)
        raise_bad_argument_count(token_text);
    put_operand(sequence, slot, make_operation(row.opcode, n, values, position), position);
    return p;
}

// `new Name(...)`: four slots {new, name id, call, argument list}, bound at level 0.
char* read_new(char* p, TokenSequence& sequence, int32_t slot, const char* token_text, uint32_t position)
{
    p = skip_blanks(p);
    if (!is_identifier_start_byte(*p))
        raise_bad_token(token_text);
    uint32_t id;
    p = const_cast<char*>(read_identifier(p, &id));
    p = skip_blanks(p);
    if (*p == '.')
        raise_bad_token(token_text);
    ValueHandle values[ARGUMENT_LIMIT];
    int32_t n = 0;
    if (*p == '(')
        p = parse_bracketed_list(p, ')', values, ARGUMENT_LIMIT, &n, true);
    const BuiltinCallRow* row = find_builtin_call(id);
    if (row && row->checked_after_new && (n < row->minimum || n > row->maximum))
        raise_bad_argument_count(token_text);
    put_operator(sequence, slot, OP_NEW);
    put_operand(sequence, slot + 1, id, position);
    put_operator(sequence, slot + 2, OP_CALL);
    sequence.positions[slot + 2] = position;
    put_operand(sequence, slot + 3, make_argument_list(values, n), position);
    return p;
}

char* read_word(char* p, TokenSequence& sequence, int32_t slot, const char* token_text, uint32_t position)
{
    bool after_member = slot > 0 && sequence.codes[slot - 1] == OP_MEMBER;
    if (!after_member) {
        const char* cursor = p;
        int index = lookup_reserved_word(&cursor);
        if (index >= 0) {
            ValueHandle result = 0;
            char* rest = STATEMENT_HANDLERS[index](const_cast<char*>(cursor), &result, token_text, position);
            put_operand(sequence, slot, result, position);
            // A statement read as an operand leaves the ';' that closed it to the enclosing
            // list, which ends there: `case 1: return x; case 2: ...` reads one statement.
            if (rest > cursor && rest[-1] == ';')
                rest--;
            return rest;
        }
    }
    uint32_t id;
    p = const_cast<char*>(read_identifier(p, &id));
    if (id == ID_TYPEOF) {
        put_operator(sequence, slot, OP_TYPEOF);
        return p;
    }
    if (id == ID_INSTANCEOF) {
        put_operator(sequence, slot, OP_INSTANCEOF);
        p = skip_blanks(p);
        if (!is_identifier_start_byte(*p))
            raise_bad_token(token_text);
        uint32_t right;
        p = const_cast<char*>(read_identifier(p, &right));
        put_operand(sequence, slot + 1, right, position);
        return p;
    }
    if (id == ID_NEW)
        return read_new(p, sequence, slot, token_text, position);
    const BuiltinCallRow* row = find_builtin_call(id);
    if (row && row->own_opcode) {
        if (after_member)
            raise_bad_token(token_text);  // `a.Integer` would make a call the member's name
        return read_builtin_call(p, *row, sequence, slot, token_text, position);
    }
    put_operand(sequence, slot, id, position);
    return p;
}

// A call after an operand: two slots {call, argument list}.
char* read_call(char* p, TokenSequence& sequence, int32_t slot, uint32_t position)
{
    ValueHandle values[ARGUMENT_LIMIT];
    int32_t n;
    p = parse_bracketed_list(p, ')', values, ARGUMENT_LIMIT, &n, true);
    put_operator(sequence, slot, OP_CALL);
    put_operand(sequence, slot + 1, make_argument_list(values, n), position);
    return p;
}

// A parenthesised group: one OP_SEQUENCE Operation of its values, with PositionWord 0.
char* read_group(char* p, TokenSequence& sequence, int32_t slot, uint32_t position)
{
    ValueHandle values[ARGUMENT_LIMIT];
    int32_t n;
    char* rest = parse_bracketed_list(p, ')', values, ARGUMENT_LIMIT, &n, false);
    if (n > OPERATION_OPERAND_LIMIT)
        raise_parse_error(ERR_BAD_EXPRESSION_FORMAT, make_snippet(p + 1, 120));
    put_operand(sequence, slot, make_operation(OP_SEQUENCE, n, values, 0), position);
    return rest;
}

// An index after an operand: two slots {index, the one index value}.
char* read_index(char* p, TokenSequence& sequence, int32_t slot, const char* token_text, uint32_t position)
{
    ValueHandle values[ARGUMENT_LIMIT];
    int32_t n;
    p = parse_bracketed_list(p, ']', values, ARGUMENT_LIMIT, &n, false);
    if (n != 1)
        raise_bad_token(token_text);
    put_operator(sequence, slot, OP_INDEX);
    put_operand(sequence, slot + 1, values[0], position);
    return p;
}

// One of the operator spellings that share a first byte: the longest one that matches.
struct OperatorSpelling {
    const char* text;
    Opcode code;  // the precedence level is its row's
};
constexpr OperatorSpelling OPERATOR_SPELLINGS[] = {
    {"!==", OP_STRICT_NOT_EQUAL},      {"!=", OP_NOT_EQUAL},              {"!", OP_NOT},
    {"%=", OP_MODULO_ASSIGN},          {"%", OP_MODULO},                  {"&&", OP_LOGICAL_AND},
    {"&=", OP_BIT_AND_ASSIGN},         {"&", OP_BIT_AND},                 {"**", OP_POWER},
    {"*=", OP_MULTIPLY_ASSIGN},        {"*", OP_MULTIPLY},                {"+=", OP_ADD_ASSIGN},
    {"+", OP_ADD},                     {"-=", OP_SUBTRACT_ASSIGN},        {"-", OP_SUBTRACT},
    {",", OP_COMMA},                   {"/=", OP_DIVIDE_ASSIGN},          {"/", OP_DIVIDE},
    {":", OP_COLON},                   {"?", OP_CONDITIONAL},             {"<=", OP_LESS_EQUAL},
    {"<<", OP_SHIFT_LEFT},             {"<", OP_LESS},                    {"===", OP_STRICT_EQUAL},
    {"==", OP_EQUAL},                  {"=", OP_ASSIGN},                  {">>>", OP_UNSIGNED_SHIFT_RIGHT},
    {">>", OP_SHIFT_RIGHT},            {">=", OP_GREATER_EQUAL},          {">", OP_GREATER},
    {"^=", OP_BIT_XOR_ASSIGN},         {"^", OP_BIT_XOR},                 {"||", OP_LOGICAL_OR},
    {"|=", OP_BIT_OR_ASSIGN},          {"|", OP_BIT_OR},                  {"~", OP_BIT_NOT},
};

const OperatorSpelling* match_operator(const char* p)
{
    for (const OperatorSpelling& spelling : OPERATOR_SPELLINGS) {
        size_t n = std::strlen(spelling.text);
        if (std::strncmp(p, spelling.text, n) == 0)
            return &spelling;
    }
    return nullptr;
}

}  // namespace

char* skip_blanks(char* p)
{
    while (is_blank_byte(*p)) {
        if (*p == '\n') {
            parse_line++;
            line_start = p;
        }
        p++;
    }
    return p;
}

uint32_t position_word(const char* p)
{
    // line_start may belong to another text when a caller forgot to set it; the column is
    // then meaningless but the arithmetic stays defined.
    auto column = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(line_start));
    return ((column << 16) & 0x7FFF0000u) | (static_cast<uint32_t>(parse_line) & 0xFFFFu);
}


char* read_token(char* cursor, TokenSequence& sequence)
{
    const char* token_text = cursor;
    int32_t slot = sequence.count;
    sequence.values[slot] = NO_OPERAND;
    sequence.codes[slot] = OPERAND_CODE;
    char* p = skip_blanks(cursor);
    uint32_t position = position_word(p);
    sequence.positions[slot] = position;
    char c = *p;
    if (c == 0 || c == ';')
        return p;
    bool operand_before = slot > 0 && sequence.codes[slot - 1] <= LAST_OPERAND_CODE;
    bool operator_before = slot == 0 || sequence.values[slot - 1] == NO_OPERAND;

    bool signed_number = (c == '+' || c == '-') && operator_before && is_ascii_digit(p[1]);
    if (is_ascii_digit(c) || (c == '.' && !operand_before) || signed_number) {
        const char* digits = signed_number ? p + 1 : p;
        ValueHandle number;
        const char* end = read_number_literal(digits, &number, c == '-' ? -1 : 1);
        if (end == digits)
            raise_bad_token(token_text);  // no number was read: refuse rather than loop
        put_operand(sequence, slot, number, position);
        return const_cast<char*>(end);
    }
    if ((c == '+' || c == '-') && p[1] == c) {
        bool postfix = operand_before;
        put_operator(sequence, slot, c == '+' ? (postfix ? OP_POSTFIX_INCREMENT : OP_PREFIX_INCREMENT)
                                               : (postfix ? OP_POSTFIX_DECREMENT : OP_PREFIX_DECREMENT));
        return p + 2;
    }
    if (c == '.') {
        // A member is a name: a number, text or bracket after the '.' would be read as a
        // name id by the member operator.
        const char* member = p + 1;
        while (is_blank_byte(*member))
            member++;
        if (!is_identifier_start_byte(*member))
            raise_bad_token(token_text);
        put_operator(sequence, slot, OP_MEMBER);
        return p + 1;
    }
    if (c == '/' && operator_before) {
        if (!regexp_literal_compiler)
            raise_bad_token(token_text);
        ValueHandle regexp;
        p = const_cast<char*>(regexp_literal_compiler(p + 1, &regexp));
        put_operand(sequence, slot, regexp, position);
        return p;
    }
    if (c == '"' || c == '\'' || c == '`') {
        ValueHandle string;
        p = read_string_literal(p + 1, c, &string);
        put_operand(sequence, slot, string, position);
        return p;
    }
    if (c == '(')
        return operand_before ? read_call(p, sequence, slot, position) : read_group(p, sequence, slot, position);
    if (c == '[') {
        if (operand_before)
            return read_index(p, sequence, slot, token_text, position);
        ValueHandle array;
        p = read_array_literal(p + 1, &array);
        put_operand(sequence, slot, array, position);
        return p;
    }
    if (c == '{') {
        ValueHandle object;
        p = read_object_literal(p + 1, &object);
        put_operand(sequence, slot, object, position);
        return p;
    }
    if (is_identifier_start_byte(c))
        return read_word(p, sequence, slot, token_text, position);
    const OperatorSpelling* spelling = match_operator(p);
    if (!spelling)
        raise_bad_token(token_text);
    put_operator(sequence, slot, spelling->code);
    return p + std::strlen(spelling->text);
}
