// The call-like reserved words build one Operation of their argument values in source
// order; switch builds its case table and the statement list of all case bodies.
#include "engine/compile/builtin_statements.h"

#include <cstring>
#include <vector>

#include "engine/values/errors.h"
#include "engine/compile/precedence.h"
#include "engine/values/opcodes.h"
#include "engine/values/snippet.h"
#include "engine/compile/source_scanner.h"
#include "engine/compile/tokenizer.h"

namespace {

// A parser here gets the text just behind its reserved word, reads a bracketed value list into a
// fixed stack array, checks the count and packs the values into one Operation. The one-line entry
// points add an opcode, and for database words the limits, before handing over to a shared parser;
// parseInt and the front-end words share only parse_short_list and check for themselves.
// parse_switch also walks a braced body, gathering labels in a pair table and statements in one
// flat list. Failed checks raise, so *out is written only after they pass.
constexpr int CALL_LIST_LIMIT = 256;
constexpr int SHORT_LIST_LIMIT = 80;
// Bounds a single list: the subject, one label or one run of body statements. The whole switch may
// hold more statements, since they collect in a vector.
constexpr int SWITCH_LIST_LIMIT = 128;
// Together with the two header pairs of the case table this allows 1024 pairs.
constexpr int32_t SWITCH_LABEL_LIMIT = 1022;

// The database and table-output words: a count between minimum and maximum (0: none).
char* parse_builtin_call(char* text, ValueHandle* out, int opcode, int minimum, int maximum, const char* statement,
                         uint32_t position)
{
    char* p = skip_blanks(text);
    if (*p != '(')
        raise_parse_error(ERR_BUILTIN_ARGUMENT_COUNT, make_snippet(statement, 120));
    ValueHandle values[CALL_LIST_LIMIT];
    int32_t n;
    p = parse_bracketed_list(p, ')', values, CALL_LIST_LIMIT, &n, false);
    // A maximum of 0 lifts only the word's own upper bound; OPERATION_OPERAND_LIMIT still applies.
    // With limits 2 and 3, one value or four raise, while two or three pass.
    if (n < minimum || (maximum > 0 && n > maximum) || n > OPERATION_OPERAND_LIMIT)
        raise_parse_error(ERR_BUILTIN_ARGUMENT_COUNT, make_snippet(statement, 120));
    *out = make_operation(opcode, n, values, position);
    return p;
}

char* parse_single_argument_call(char* text, ValueHandle* out, int opcode, const char* statement, uint32_t position)
{
    char* p = skip_blanks(text);
    if (*p != '(')
        raise_parse_error(ERR_BAD_SINGLE_ARGUMENT_CALL, make_snippet(statement, 120));
    ValueHandle values[CALL_LIST_LIMIT];
    int32_t n;
    p = parse_bracketed_list(p, ')', values, CALL_LIST_LIMIT, &n, false);
    // The array has room for 256 values, but any count other than one raises, under a different
    // error than a missing '('.
    if (n != 1)
        raise_parse_error(ERR_SINGLE_ARGUMENT_COUNT, make_snippet(statement, 100));
    *out = make_operation(opcode, 1, values, position);
    return p;
}

// The words with a list limit of 80 and rules of their own: the parenthesised values, or
// the parse error row (quoting the statement through one %s) when there is no '('.
char* parse_short_list(char* text, ValueHandle* values, int32_t* n, ErrorId error, const char* statement)
{
    char* p = skip_blanks(text);
    if (*p != '(')
        raise_parse_row(error, make_snippet(statement, 120));
    return parse_bracketed_list(p, ')', values, SHORT_LIST_LIMIT, n, false);
}

[[noreturn]] void raise_bad_switch(const char* text)
{
    raise_parse_error(ERR_BAD_SWITCH_PART, "switch", make_snippet(text, 120));
}

}  // namespace

char* parse_select(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_builtin_call(t, o, OP_SELECT, 2, 2, s, p); }
char* parse_select_hash(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_builtin_call(t, o, OP_SELECT_HASH, 2, 2, s, p); }
char* parse_select_exists(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_builtin_call(t, o, OP_SELECT_EXISTS, 2, 2, s, p); }
// Takes three or more values, bounded above only by the list and operand limits.
char* parse_select_into(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_builtin_call(t, o, OP_SELECT_INTO, 3, 0, s, p); }
char* parse_execute(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_builtin_call(t, o, OP_EXECUTE, 2, 3, s, p); }
char* parse_record_map(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_builtin_call(t, o, OP_RECORD_MAP, 3, 3, s, p); }
char* parse_record_hash(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_builtin_call(t, o, OP_RECORD_HASH, 2, 3, s, p); }
char* parse_sql_aggregate(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_builtin_call(t, o, OP_SQL_AGGREGATE, 3, 4, s, p); }
char* parse_open_db(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_builtin_call(t, o, OP_OPEN_DB, 3, 3, s, p); }
char* parse_close_db(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_builtin_call(t, o, OP_CLOSE_DB, 1, 2, s, p); }
char* parse_select_to_front(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_builtin_call(t, o, OP_SELECT_TO_FRONT, 3, 3, s, p); }
char* parse_select_hash_to_front(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_builtin_call(t, o, OP_SELECT_HASH_TO_FRONT, 3, 3, s, p); }

char* parse_decode_uri(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_single_argument_call(t, o, OP_DECODE_URI, s, p); }
char* parse_decode_uri_component(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_single_argument_call(t, o, OP_DECODE_URI_COMPONENT, s, p); }
char* parse_encode_uri(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_single_argument_call(t, o, OP_ENCODE_URI, s, p); }
char* parse_encode_uri_component(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_single_argument_call(t, o, OP_ENCODE_URI_COMPONENT, s, p); }
char* parse_parse_float(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_single_argument_call(t, o, OP_PARSE_FLOAT, s, p); }
char* parse_eval(char* t, ValueHandle* o, const char* s, uint32_t p) { return parse_single_argument_call(t, o, OP_EVAL, s, p); }

char* parse_parse_int(char* text, ValueHandle* out, const char* statement, uint32_t position)
{
    ValueHandle values[SHORT_LIST_LIMIT];
    int32_t n;
    char* p = parse_short_list(text, values, &n, ERR_BAD_PARSE_INT, statement);
    // Only the upper bound is checked here. The Operation keeps the real count, which shows
    // whether a second value was written.
    if (n > 2)
        raise_parse_error(ERR_BAD_PARSE_INT, make_snippet(statement, 120));
    *out = make_operation(OP_PARSE_INT, n, values, position);
    return p;
}

// One String literal or one name, or exactly two values of any kind.
char* parse_send_to_front(char* text, ValueHandle* out, const char* statement, uint32_t position)
{
    ValueHandle values[SHORT_LIST_LIMIT];
    int32_t n;
    char* p = parse_short_list(text, values, &n, ERR_BAD_SEND_TO_FRONT, statement);
    // The type is that of the parsed value, before anything runs, so a lone number literal raises;
    // with two values the types are not looked at.
    bool single = n == 1 && (value_type(values[0]) == TYPE_STRING || value_type(values[0]) == TYPE_NAME);
    if (!single && n != 2)
        raise_parse_error(ERR_BAD_SEND_TO_FRONT, make_snippet(statement, 120));
    *out = make_operation(OP_SEND_TO_FRONT, n, values, position);
    return p;
}

// Unlike parse_send_to_front, this accepts a single value of any type and refuses two.
char* parse_alert_to_front(char* text, ValueHandle* out, const char* statement, uint32_t position)
{
    ValueHandle values[SHORT_LIST_LIMIT];
    int32_t n;
    char* p = parse_short_list(text, values, &n, ERR_BAD_ALERT_TO_FRONT, statement);
    if (n != 1)
        raise_parse_error(ERR_BAD_ALERT_TO_FRONT, make_snippet(statement, 120));
    *out = make_operation(OP_ALERT_TO_FRONT, 1, values, position);
    return p;
}

// Has the same signature as the real parsers, so a refused word can be called the same way; it
// ignores its arguments and always raises.
char* reject_reserved_keyword(char* /*text*/, ValueHandle* /*out*/, const char* statement, uint32_t /*position*/)
{
    raise_parse_error(ERR_RESERVED_KEYWORD, make_snippet(statement, 120));
}

// Operands {switch value, case table, statement list, default flag}. Case table pairs:
// {pair count, statement count}, {0, default index}, then {label value, index} per label,
// an index being the number of statements collected before the label.
char* parse_switch(char* text, ValueHandle* out, const char* /*statement*/, uint32_t position)
{
    char* p = skip_blanks(text);
    if (*p != '(')
        raise_bad_switch(text);
    ValueHandle values[SWITCH_LIST_LIMIT];
    int32_t n;
    p = parse_bracketed_list(p, ')', values, SWITCH_LIST_LIMIT, &n, false);
    if (n != 1)
        raise_bad_switch(text);
    ValueHandle subject = values[0];
    p = skip_blanks(p);
    if (*p != '{')
        raise_bad_switch(text);
    // The search starts inside the opening brace. The brace it finds is overwritten with a zero so
    // that the loop below, which runs to a zero byte, ends with this body; it is put back once the
    // counts are known.
    char* close = find_closing_bracket(p + 1, '}', '{');
    if (!close)
        raise_bad_switch(text);
    *close = 0;
    p = skip_blanks(p + 1);
    // The body has to open with a case, so an empty body, a leading default or a leading statement
    // raises.
    if (!is_whole_word(p, "case"))
        raise_bad_switch(text);

    // Room for the two header pairs comes first, because the counts are known only after the loop;
    // labels are appended behind them.
    std::vector<uint32_t> pairs = {0, 0, 0, 0};
    std::vector<ValueHandle> statements;
    statements.reserve(1024);
    // Needed because a default index of 0 is valid: in "case 1: default: a;" the default also
    // starts at the first statement.
    uint32_t has_default = 0;
    while (*p != 0) {
        if (is_whole_word(p, "case")) {
            // Half the vector's size minus the two header pairs is the number of labels so far.
            if (static_cast<int32_t>(pairs.size() / 2) - 2 >= SWITCH_LABEL_LIMIT)
                raise_parse_error(ERR_TOO_MANY_CASES, make_snippet(text, 120));
            // The zero written over the colon confines the list parser to the label; the colon is
            // restored afterwards, leaving the text unchanged.
            char* colon = find_unquoted_char(p + 4, ':');
            if (!colon)
                raise_bad_switch(text);
            *colon = 0;
            ValueHandle label[SWITCH_LIST_LIMIT];
            int32_t count;
            parse_expression_list(p + 4, label, SWITCH_LIST_LIMIT, &count, false);
            if (count != 1 || label[0] == VALUE_UNDEFINED)
                raise_bad_switch(text);
            *colon = ':';
            // The table takes its own reference to the label. Labels in a row, as in "case 1: case
            // 2:", get the same index because no statement was added between them.
            pairs.push_back(add_ref(label[0]));
            pairs.push_back(static_cast<uint32_t>(statements.size()));
            p = colon + 1;
        } else if (is_whole_word(p, "default")) {
            // No pair is appended for default, so it does not count towards the label limit; a
            // later default replaces the index of an earlier one.
            pairs[3] = static_cast<uint32_t>(statements.size());
            has_default = 1;
            p = skip_blanks(p + 7);
            if (*p != ':')
                raise_bad_switch(text);
            p++;
        } else {
            ValueHandle body[SWITCH_LIST_LIMIT];
            int32_t count;
            // The parser returns where it stopped, and the loop then looks there for the next
            // label.
            p = parse_expression_list(p, body, SWITCH_LIST_LIMIT, &count, true);
            statements.insert(statements.end(), body, body + count);
        }
        p = skip_blanks(p);
    }
    auto label_pairs = static_cast<uint32_t>(pairs.size() / 2);
    // Three pairs are the two headers and one label, the smallest table allowed; labels without a
    // single statement raise as well.
    if (statements.empty() || label_pairs < 3)
        raise_parse_error(ERR_BAD_SWITCH, make_snippet(text, 120));
    // The count includes the header pairs. For "case 1: a; case 2: b; c; default: d;", with one
    // value per statement, the pairs are {4, 4}, {0, 3}, {1, 0}, {2, 1}.
    pairs[0] = label_pairs;
    pairs[1] = static_cast<uint32_t>(statements.size());
    *close = '}';

    uint8_t* table;
    // Space for one pair more than is copied: two labels make 4 pairs, so 32 bytes are copied into
    // 40.
    StorageHandle case_table = alloc_storage(static_cast<int32_t>(8 * (label_pairs + 1)), &table);
    std::memcpy(table, pairs.data(), 4 * pairs.size());
    uint8_t* words;
    StorageHandle list = alloc_storage(static_cast<int32_t>(4 * statements.size()), &words);
    std::memcpy(words, statements.data(), 4 * statements.size());
    // The last operand is the bare number 0 or 1 and the middle two are storage handles, so code
    // walking the operands must not treat them all as script values.
    ValueHandle operands[4] = {subject, case_table, list, has_default};
    *out = make_operation(OP_SWITCH, 4, operands, position);
    return close + 1;
}
