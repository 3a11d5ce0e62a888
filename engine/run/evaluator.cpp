// The tree walk: constants, names, literals and template strings, and the dispatch of every
// Operation through OPCODE_HANDLERS, which is built from the one list of opcodes.
#include "engine/run/evaluator.h"

#include <cstring>
#include <string>

#include "engine/compile/compile_state_scope.h"
#include "engine/run/stack_depth.h"
#include "engine/values/array_building.h"
#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/debugger_hooks.h"
#include "engine/values/errors.h"
#include "engine/values/handle_list.h"
#include "engine/values/name_table.h"
#include "engine/run/operand_guard.h"
#include "engine/run/scopes.h"
#include "engine/values/snippet.h"
#include "engine/values/statement_list.h"
#include "engine/compile/statement_compiler.h"
#include "engine/compile/tokenizer.h"
#include "engine/run/value_place.h"
#include "engine/values/value_text.h"

uint32_t last_lookup_name = NO_LOOKUP_NAME;

namespace {

// An opcode byte outside the list: the Operation is refused when it is evaluated.
ValueHandle reject_unknown_opcode(uint8_t*) { raise_eval_error(ERR_BAD_EXPRESSION, "Operation"); }

// The handlers indexed by the opcode byte itself, so that evaluate runs no range check:
// every byte outside the list has reject_unknown_opcode, which raises what the check would.
// OPCODE_HANDLERS is the part that holds the list.
constexpr std::array<OpcodeHandler, 256> build_handlers_by_byte()
{
    std::array<OpcodeHandler, 256> table{};
    for (OpcodeHandler& handler : table)
        handler = reject_unknown_opcode;
#define X(number, name, handler, fewest, most, operands, place, stop, debug_refused, level) \
    table[number] = handler;
#include "engine/values/opcodes.def"
#undef X
    return table;
}
constexpr std::array<OpcodeHandler, 256> HANDLERS_BY_BYTE = build_handlers_by_byte();

// The opcodes whose result may be a place, by opcode byte: after any other Operation
// value_ptr designates none.
constexpr std::array<bool, 256> build_places_by_byte()
{
    std::array<bool, 256> places{};
    for (int i = 0; i < OPCODE_TABLE_SIZE; i++)
        places[OPCODE_FIRST + i] = OPCODE_FACTS[i].place;
    return places;
}
constexpr std::array<bool, 256> PLACES_BY_BYTE = build_places_by_byte();

#if SCRIPTRUN_DEBUGGER
// The table for expressions that the debugger evaluates: the opcodes whose rows refuse them
// there run reject_in_debug_eval.
constexpr std::array<OpcodeHandler, OPCODE_TABLE_SIZE> build_debug_eval_table()
{
    std::array<OpcodeHandler, OPCODE_TABLE_SIZE> table{};
    for (int i = 0; i < OPCODE_TABLE_SIZE; i++)
        table[i] = OPCODE_FACTS[i].debug_refused ? reject_in_debug_eval : HANDLERS_BY_BYTE[OPCODE_FIRST + i];
    return table;
}
#endif

// Out of line: its buffer must not enlarge the frame of every evaluation.
[[noreturn, gnu::noinline]] void raise_not_code(ValueHandle handle)
{
    TextBuilder buffer;
    int32_t length;
    char* text = value_to_text(handle, &length, buffer);  // raises 2522 for types 4 and 15
    raise_eval_error(ERR_BAD_EXPRESSION, make_snippet(text, 120));
}

bool is_template(ValueHandle h) { return (string_flags(h) & STRING_TEMPLATE_FLAG) != 0; }

// The value of one element or member of a literal: expressions are evaluated, nested
// literals built anew, and constant Strings and numbers shared with the code, since nothing
// changes them in place.
ValueHandle evaluate_literal_item(ValueHandle v)
{
    check_evaluation_depth();  // literals nest as deep as the code
    switch (value_type(v)) {
    case TYPE_NAME:
    case TYPE_OPERATION:
    case 4:
    case TYPE_INDEX_KEY: return evaluate(v);
    case TYPE_STRING: return is_template(v) ? expand_template(v) : v;
    case TYPE_ARRAY: return evaluate_array_literal(v);
    case TYPE_KEYED: return evaluate_keyed_array_literal(v);
    case TYPE_OBJECT: return evaluate_object_literal(v);
    default: return v;
    }
}

// Fills a new pair array from the literal's pairs, the count growing with each value so
// that a raise part way frees exactly what was stored.
void fill_pairs(ValueHandle container, const uint8_t* source_pairs, int32_t n, bool object)
{
    uint8_t* cell = cell_ptr(container);
    for (int32_t i = 0; i < n; i++) {
        uint32_t key = pair_key(source_pairs, i);
        ValueHandle value = evaluate_literal_item(pair_value(source_pairs, i));
        add_ref(value);
        cell = cell_ptr(container);
        uint8_t* pairs = storage_ptr(object ? object_pairs(cell) : keyed_pairs(cell));
        set_pair_key(pairs, i, key);
        set_pair_value(pairs, i, value);
        if (object)
            set_object_count(cell, static_cast<uint16_t>(i + 1));
        else
            set_keyed_count(cell, i + 1);
    }
}

}  // namespace

const std::span<const OpcodeHandler, OPCODE_TABLE_SIZE> OPCODE_HANDLERS{HANDLERS_BY_BYTE.data() + OPCODE_FIRST,
                                                                       OPCODE_TABLE_SIZE};
#if SCRIPTRUN_DEBUGGER
const std::array<OpcodeHandler, OPCODE_TABLE_SIZE> DEBUG_EVAL_HANDLERS = build_debug_eval_table();

namespace {

// An Operation of an expression the debugger evaluates: the refused constructs raise 1860,
// and nothing stops.
[[gnu::noinline]] ValueHandle dispatch_debug_eval(uint8_t* op, unsigned index)
{
    ValueHandle result = DEBUG_EVAL_HANDLERS[index](op);
    if (!PLACES_BY_BYTE[OPCODE_FIRST + index])
        clear_value_ptr();
    return result;
}

}  // namespace
#endif

ValueHandle evaluate_operation(uint8_t* op)
{
    running_module = operation_module(op);
    if (operation_count_byte(op) != OPERATION_LONG_BLOCK)
        running_position = operation_position(op);
    check_evaluation_depth();  // Operations nest as deep as the code, and some handlers take big frames
    uint8_t opcode = operation_opcode(op);
#if SCRIPTRUN_DEBUGGER
    unsigned index = static_cast<unsigned>(opcode) - OPCODE_FIRST;
    if (index >= OPCODE_TABLE_SIZE)
        reject_unknown_opcode(op);  // before any debugger hook sees it
    if (debug_eval_mode)
        return dispatch_debug_eval(op, index);
    if (debugger_attached && (operation_module_byte(op) & 0x80) == 0)
        debugger_hooks.stop_point(op);
#endif
    ValueHandle result = HANDLERS_BY_BYTE[opcode](op);
    if (!PLACES_BY_BYTE[opcode])
        clear_value_ptr();
    return result;
}

ValueHandle evaluate(ValueHandle h)
{
    switch (value_type(h)) {
    case TYPE_NAME:
        if ((h & 0x0FFFFFFF) <= VALUE_NAN) {
            clear_value_ptr();
            return h & 0x0FFFFFFF;
        }
        return lookup_variable(h);
    case TYPE_OPERATION: return evaluate_operation(cell_ptr(h));
    case TYPE_STRING:
        clear_value_ptr();
        return is_template(h) ? expand_template(h) : h;
    case TYPE_ARRAY:
        clear_value_ptr();
        return evaluate_array_literal(h);
    case TYPE_KEYED:
        clear_value_ptr();
        return evaluate_keyed_array_literal(h);
    case TYPE_OBJECT:
        clear_value_ptr();
        return evaluate_object_literal(h);
    case TYPE_SQL:
    case TYPE_CONNECTION:
    case 4:
    case TYPE_INDEX_KEY: raise_not_code(h);
    default:
        clear_value_ptr();
        return h;
    }
}

ValueHandle lookup_variable(ValueHandle name)
{
    uint32_t id = name & VAR_NAME_MASK;
    last_lookup_name = id;
    if (block_depth > 0) {
        const VarSlot* slots = locals.slots;
        const VarSlot* bottom = slots + (frame_base > 1 ? frame_base : 1);
        for (const VarSlot* slot = slots + locals.top; slot >= bottom; slot--) {
            if ((slot->name & VAR_NAME_MASK) == id) {
                value_ptr.kind = VALUE_PTR_LOCAL;
                value_ptr.index = static_cast<int32_t>(slot - slots);
                value_ptr.const_flag = slot->name >> 31;
                return slot->value;
            }
        }
    }
    int32_t found = find_last_global(id);
    if (found >= 0) {
        const VarSlot& slot = globals.slots[found];
        value_ptr.kind = VALUE_PTR_GLOBAL;
        value_ptr.index = found;
        value_ptr.const_flag = slot.name >> 31;
        return slot.value;
    }
    int32_t i = append_global(id, VALUE_UNDEFINED);
    value_ptr.kind = VALUE_PTR_GLOBAL;
    value_ptr.index = i;
    value_ptr.const_flag = 0;
    return VALUE_UNDEFINED;
}

ValueHandle evaluate_array_literal(ValueHandle literal)
{
    int32_t n = array_count(literal);
    OperandGuard result(make_empty_array(n));  // a raise part way frees the elements stored so far
    for (int32_t i = 0; i < n; i++) {
        ValueHandle source = load_u32(storage_ptr(array_items(literal)) + 4 * i);
        append_element(result.value, add_ref(evaluate_literal_item(source)));
    }
    return result.take();
}

ValueHandle evaluate_keyed_array_literal(ValueHandle literal)
{
    int32_t n = keyed_count(literal);
    uint8_t* pairs;
    StorageHandle storage = alloc_storage(8 * (n + 10), &pairs);
    ValueHandle keyed;
    uint8_t* cell = alloc_cell(TYPE_KEYED, &keyed, 0);
    set_keyed_pairs(cell, storage);
    set_keyed_capacity(cell, n + 10);
    OperandGuard result(keyed);
    fill_pairs(keyed, storage_ptr(keyed_pairs(literal)), n, false);
    return result.take();
}

ValueHandle evaluate_object_literal(ValueHandle literal)
{
    int32_t n = object_count(literal);
    uint8_t* pairs;
    StorageHandle storage = alloc_storage(8 * n + 80, &pairs);
    ValueHandle object;
    uint8_t* cell = alloc_cell(TYPE_OBJECT, &object, 0);
    set_object_capacity(cell, static_cast<uint16_t>(n + 10));
    set_object_pairs(cell, storage);
    OperandGuard result(object);
    fill_pairs(object, storage_ptr(object_pairs(literal)), n, true);
    return result.take();
}

namespace {

int count_backslashes_before(const char* at, const char* start)
{
    int n = 0;
    for (const char* p = at - 1; p >= start && *p == '\\'; p--)
        n++;
    return n;
}

// Compiles and runs one ${...} text and appends the text of its last statement's value.
void append_template_part(const char* inner, int32_t length, TextBuilder& out)
{
    check_stack_depth();  // an inner text may hold a template in turn
    std::string text(inner, static_cast<size_t>(length));
    StatementList<> statements(RELEASE_STATEMENTS);
    {
        CompileStateScope state;
        loading_module = running_module;
        parse_line = static_cast<uint16_t>(running_position & 0xFFFF);
        line_start = text.data();
        compile_statement_list(text.data(), &statements.list, true, false);
    }
    ValueHandle last = VALUE_UNDEFINED;
    OperandGuard value(VALUE_UNDEFINED);
    for (int32_t i = 0; i < statements.list.count; i++) {
        value.replace(evaluate(statements.list.items[i]));
        last = value.value;
    }
    append_value_text(last, out, 0);
}

}  // namespace

ValueHandle expand_template(ValueHandle string)
{
    std::string text(string_text(string), static_cast<size_t>(string_length(string)));
    char initial[buffer_size(4096, 64)];
    TextBuilder out(initial, sizeof initial);
    initial[0] = 0;
    const char* start = text.c_str();
    const char* end = start + text.size();
    const char* copied = start;  // the text before it is in the output
    const char* search = start;
    auto append = [&out](const char* from, const char* to) {
        text_builder_append(out, from, static_cast<int32_t>(to - from));
    };
    for (;;) {
        const char* open = std::strstr(search, "${");
        if (!open)
            break;
        if (count_backslashes_before(open, copied) % 2 == 1) {
            search = open + 2;
            continue;
        }
        const char* close = std::strchr(open + 2, '}');
        if (!close || count_backslashes_before(close, open + 2) % 2 == 1)
            raise_eval_error(ERR_BAD_TEMPLATE);
        append(copied, open);
        auto inner_length = static_cast<int32_t>(close - (open + 2));
        if (inner_length >= 512)
            raise_eval_error(ERR_TEMPLATE_OVERFLOW);
        if (inner_length == 0)
            append_value_text(VALUE_UNDEFINED, out, 0);
        else
            append_template_part(open + 2, inner_length, out);
        copied = search = close + 1;
    }
    append(copied, end);
    return make_string(out.text, out.used);
}

ValueHandle return_undefined(uint8_t*) { return VALUE_UNDEFINED; }

ValueHandle no_handler(uint8_t*) { raise_eval_error(ERR_BAD_EXPRESSION, "Hash"); }

ValueHandle reject_in_debug_eval(uint8_t*) { raise_eval_error(ERR_EVAL_IN_DEBUG); }
