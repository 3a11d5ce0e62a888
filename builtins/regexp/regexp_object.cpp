// The script side of regular expressions: RegExp(...) and new RegExp(...), the methods
// exec, test and toString with the lastIndex rules of options g and y, and the property
// getters. Compiling, searching and the source text are in the other regexp files.
#include "builtins/regexp/regexp_object.h"

#include <cstdlib>
#include <iterator>

#include "builtins/regexp/match_result.h"
#include "builtins/regexp/regexp_compiler.h"
#include "builtins/regexp/regexp_matcher.h"
#include "builtins/regexp/regexp_nodes.h"
#include "builtins/regexp/regexp_source.h"
#include "builtins/regexp/subject_units.h"
#include "builtins/utf16_text.h"
#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/run/operand_guard.h"
#include "engine/values/value_hold.h"
#include "engine/run/value_place.h"

namespace {

// The handlers, defined below the tables.
ValueHandle regexp_exec(const MethodCall& call);
ValueHandle regexp_test(const MethodCall& call);
ValueHandle regexp_to_string(const MethodCall& call);
ValueHandle regexp_get_flags(const MethodCall& call);
ValueHandle regexp_get_dot_all(const MethodCall& call);
ValueHandle regexp_get_global(const MethodCall& call);
ValueHandle regexp_get_ignore_case(const MethodCall& call);
ValueHandle regexp_get_multiline(const MethodCall& call);
ValueHandle regexp_get_source(const MethodCall& call);
ValueHandle regexp_get_sticky(const MethodCall& call);
ValueHandle regexp_get_unicode(const MethodCall& call);
ValueHandle regexp_get_last_index(const MethodCall& call);

// Ten-byte columns; handler i serves column i, with the exact argument count of column i.
constexpr char REGEXP_METHOD_NAMES[] =
    "exec      "   // 0
    "test      "   // 1
    "toString  ";  // 2
constexpr uint8_t REGEXP_METHOD_COUNTS[] = {1, 1, 0};
constexpr MethodHandler REGEXP_METHOD_HANDLERS[] = {regexp_exec, regexp_test, regexp_to_string};
static_assert(sizeof REGEXP_METHOD_NAMES - 1 == 10 * std::size(REGEXP_METHOD_HANDLERS));
static_assert(std::size(REGEXP_METHOD_COUNTS) == std::size(REGEXP_METHOD_HANDLERS));

// Twelve-byte columns; getter i serves column i. Any part of a column's text selects it.
constexpr char REGEXP_PROPERTY_NAMES[] =
    "flags       "   // 0
    "dotAll      "   // 1
    "global      "   // 2
    "ignoreCase  "   // 3
    "multiline   "   // 4
    "source      "   // 5
    "sticky      "   // 6
    "unicode     "   // 7
    "lastIndex   ";  // 8
constexpr uint8_t REGEXP_PROPERTY_COUNTS[] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr MethodHandler REGEXP_PROPERTY_HANDLERS[] = {
    regexp_get_flags,  regexp_get_dot_all, regexp_get_global,  regexp_get_ignore_case, regexp_get_multiline,
    regexp_get_source, regexp_get_sticky,  regexp_get_unicode, regexp_get_last_index,
};
static_assert(sizeof REGEXP_PROPERTY_NAMES - 1 == 12 * std::size(REGEXP_PROPERTY_HANDLERS));
static_assert(std::size(REGEXP_PROPERTY_COUNTS) == std::size(REGEXP_PROPERTY_HANDLERS));

}  // namespace

const BuiltinMethodTable REGEXP_METHODS = {
    REGEXP_METHOD_NAMES, 10, REGEXP_METHOD_COUNTS, nullptr, REGEXP_METHOD_HANDLERS,
    static_cast<int32_t>(std::size(REGEXP_METHOD_HANDLERS)), ERR_BAD_REGEXP_METHOD, ERR_REGEXP_METHOD_ARGUMENT_COUNT,
    ERR_REGEXP_METHOD_ARGUMENT_COUNT,
};
const BuiltinMethodTable REGEXP_PROPERTIES = {
    REGEXP_PROPERTY_NAMES, 12, REGEXP_PROPERTY_COUNTS, nullptr, REGEXP_PROPERTY_HANDLERS,
    static_cast<int32_t>(std::size(REGEXP_PROPERTY_HANDLERS)), ERR_BAD_REGEXP_PROPERTY, ERR_BAD_REGEXP_PROPERTY,
    ERR_BAD_REGEXP_PROPERTY,
};

namespace {

uint8_t* last_index_field(ValueHandle regexp) { return regexp_record(regexp) + REGEXP_LAST_INDEX_AT; }

// One search of exec or test. Returns the match end and sets *start, or -1; sets lastIndex
// to 0 after a failed search (the rules of options g and y).
int32_t search_subject(ValueHandle regexp, const SubjectUnits& subject, int32_t* start)
{
    const uint8_t options = regexp_options(regexp);
    const int32_t count = subject.count();
    // A negative lastIndex counts as 0; one past the subject finds nothing.
    int32_t from = 0;
    if (options & (OPTION_GLOBAL | OPTION_STICKY)) {
        from = load_i32(last_index_field(regexp));
        if (from < 0)
            from = 0;
    }
    int32_t end = -1;
    if (count > 0 && from <= count)
        end = regexp_search(subject.searched(), count, from, regexp, start, options);
    if (end < 0)
        store_i32(last_index_field(regexp), 0);
    return end;
}

void set_last_index_after_match(ValueHandle regexp, int32_t end)
{
    if (regexp_options(regexp) & (OPTION_GLOBAL | OPTION_STICKY))
        store_i32(last_index_field(regexp), end);
}

ValueHandle regexp_exec(const MethodCall& call)
{
    ValueHandle subject = call.args[0];
    if (value_type(subject) != TYPE_STRING)
        raise_eval_error(ERR_EXEC_NOT_STRING);
    SubjectUnits units(subject, regexp_options(call.receiver) & OPTION_IGNORE_CASE);
    int32_t start = 0;
    int32_t end = search_subject(call.receiver, units, &start);
    if (end < 0)
        return VALUE_NULL;
    set_last_index_after_match(call.receiver, end);
    return make_match_result(end, start, units.unfolded(), call.receiver, subject);
}

// An empty match counts as no match.
ValueHandle regexp_test(const MethodCall& call)
{
    ValueHandle subject = call.args[0];
    if (value_type(subject) != TYPE_STRING)
        raise_eval_error(ERR_TEST_NOT_STRING);
    SubjectUnits units(subject, regexp_options(call.receiver) & OPTION_IGNORE_CASE);
    int32_t start = 0;
    int32_t end = search_subject(call.receiver, units, &start);
    if (end <= start) {
        store_i32(last_index_field(call.receiver), 0);
        return VALUE_FALSE;
    }
    set_last_index_after_match(call.receiver, end);
    return VALUE_TRUE;
}

constexpr int32_t SOURCE_TEXT_BYTES = buffer_size(8192, 16);

ValueHandle regexp_to_string(const MethodCall& call)
{
    char initial[SOURCE_TEXT_BYTES];
    TextBuilder text(initial, sizeof initial);
    write_regexp_value_text(text, call.receiver);
    return make_string(text.text, text.used);
}

ValueHandle regexp_get_flags(const MethodCall& call)
{
    const uint8_t options = regexp_options(call.receiver);
    constexpr struct {
        uint8_t option;
        char letter;
    } LETTERS[] = {{OPTION_IGNORE_CASE, 'i'}, {OPTION_MULTILINE, 'm'}, {OPTION_GLOBAL, 'g'},
                   {OPTION_STICKY, 'y'}, {OPTION_DOT_ALL, 's'}};
    char letters[8];
    int32_t n = 0;
    for (const auto& entry : LETTERS)
        if (options & entry.option)
            letters[n++] = entry.letter;
    return n == 0 ? VALUE_NULL : make_string(letters, n);
}

ValueHandle option_value(const MethodCall& call, uint8_t option)
{
    return (regexp_options(call.receiver) & option) ? VALUE_TRUE : VALUE_FALSE;
}
ValueHandle regexp_get_dot_all(const MethodCall& call) { return option_value(call, OPTION_DOT_ALL); }
ValueHandle regexp_get_global(const MethodCall& call) { return option_value(call, OPTION_GLOBAL); }
ValueHandle regexp_get_ignore_case(const MethodCall& call) { return option_value(call, OPTION_IGNORE_CASE); }
ValueHandle regexp_get_multiline(const MethodCall& call) { return option_value(call, OPTION_MULTILINE); }
ValueHandle regexp_get_sticky(const MethodCall& call) { return option_value(call, OPTION_STICKY); }
ValueHandle regexp_get_unicode(const MethodCall&) { return VALUE_TRUE; }

ValueHandle regexp_get_source(const MethodCall& call)
{
    char initial[SOURCE_TEXT_BYTES];
    TextBuilder text(initial, sizeof initial);
    regexp_to_source(text, call.receiver);
    return make_string(text.text, text.used);
}

// The value, and the place an assignment or ++/-- that follows writes through.
ValueHandle regexp_get_last_index(const MethodCall& call)
{
    value_ptr.kind = VALUE_PTR_LAST_INDEX;
    value_ptr.base = last_index_field(call.receiver);
    value_ptr.index = 0;
    value_ptr.elements = 0;
    value_ptr.container = call.receiver;
    value_ptr.key = 0;
    value_ptr.const_flag = 0;
    return make_integer(load_i32(last_index_field(call.receiver)));
}

}  // namespace

// RegExp(pattern[, options]) and new RegExp(...): the operands are unevaluated. The pattern
// is held while the options run, which may reassign its variable.
ValueHandle regexp_construct(uint8_t* operation)
{
    ValueHold pattern(evaluate(operation_operand(operation, 0)));
    if (value_type(pattern.value) != TYPE_STRING)
        raise_eval_error(ERR_REGEXP_PATTERN_NOT_STRING);
    uint8_t options = 0;
    OperandGuard letters(VALUE_UNDEFINED);
    if (operation_count(operation) > 1) {
        letters.replace(evaluate(operation_operand(operation, 1)));
        if (value_type(letters.value) != TYPE_STRING)
            raise_eval_error(ERR_REGEXP_FLAGS_NOT_STRING);
        options = parse_regexp_options(string_text(letters.value));
    }
    SubjectUnits units(string_text(pattern.value), string_length(pattern.value), false);
    return regexp_compile(units.searched(), units.count(), options);
}
