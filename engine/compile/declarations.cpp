// var, let, const and function. There are no closures: a var or function name becomes a
// global at top level and a hoisted local of the enclosing function inside one; a compiled
// function carries its parameters and hoisted locals for the call to bind.
#include "engine/compile/declarations.h"

#include <cstdlib>
#include <cstring>

#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/character_classes.h"
#include "engine/values/errors.h"
#include "engine/values/global_variables.h"
#include "engine/values/name_table.h"
#include "engine/values/owned_array.h"
#include "engine/compile/precedence.h"
#include "engine/values/opcodes.h"
#include "engine/values/snippet.h"
#include "engine/compile/source_scanner.h"
#include "engine/compile/statement_compiler.h"
#include "engine/compile/tokenizer.h"

// Compiles var, let, const and function into Operations and function cells. The parsers read their
// items with parse_expression_list, check through declared_name that each item names a variable,
// and record the names. Two shared stacks of name ids hold the scopes: a nested function or block
// sets base past last, adds its names there and puts both back on leaving, so scopes must close in
// reverse order. A parse error leaves the stacks as they stand, and reset_declaration_state must
// then run before the next compilation.
int function_defined = 0;

namespace {

constexpr int32_t NAME_LIST_STEP = buffer_size(512, 4);
// parse_expression_list raises once the count reaches its limit, so a list has at most 255 items
// and a parameter count fits its one byte in the function cell.
constexpr int DECLARATION_LIMIT = 256;

// A compile-time list of name ids; index 0 is never used. The construct being compiled owns
// the entries from base to last.
struct NameList {
    uint32_t* ids;
    int32_t capacity;
    int32_t last;
    int32_t base;  // 0 outside any function (or block)
    bool owned;
};

uint32_t initial_local_ids[NAME_LIST_STEP];
uint32_t initial_block_ids[NAME_LIST_STEP];
NameList function_local_names = {initial_local_ids, NAME_LIST_STEP, 0, 0, false};
NameList block_names = {initial_block_ids, NAME_LIST_STEP, 0, 0, false};

void append_name(NameList& list, uint32_t name)
{
    // ids[0] stays unused, so last + 1 entries are taken and the new one goes to index last + 1.
    // Growth may move the array, which is why scopes are kept as indexes and not as pointers.
    if (list.last + 1 >= list.capacity) {
        int32_t capacity = list.capacity + 1 + NAME_LIST_STEP;
        move_owned_array(list.ids, list.last + 1, capacity, list.owned);
        list.capacity = capacity;
    }
    list.ids[++list.last] = name;
}

bool holds_name(const NameList& list, int32_t from, uint32_t name)
{
    // Both sides are masked, so bits outside VAR_NAME_MASK never make two ids differ. An empty
    // range, with from above last, gives false.
    for (int32_t i = from; i <= list.last; i++)
        if ((list.ids[i] & VAR_NAME_MASK) == (name & VAR_NAME_MASK))
            return true;
    return false;
}

// The declared name of a list item: a name id, or an `=` Operation whose first operand is a
// name id; -1 for anything else.
int64_t declared_name(ValueHandle item)
{
    if (value_type(item) == TYPE_NAME)
        return item & 0xFFFFFF;
    if (value_type(item) != TYPE_OPERATION)
        return -1;
    const uint8_t* cell = cell_ptr(item);
    // `a = b = 1` gives a alone, since the second assignment is the right operand. `a += 1` has
    // another opcode and gives -1.
    if (operation_opcode(cell) != OP_ASSIGN || operation_count_byte(cell) != 2)
        return -1;
    ValueHandle target = operation_first(cell);
    return value_type(target) == TYPE_NAME ? static_cast<int64_t>(target & 0xFFFFFF) : -1;
}

char* parse_let_const(char* text, ValueHandle* out, const char* statement, uint32_t position, int opcode,
                      const char* word)
{
    ValueHandle values[DECLARATION_LIMIT];
    int32_t n;
    char* rest = parse_expression_list(text, values, DECLARATION_LIMIT, &n, false);
    if (n == 0 || n > OPERATION_OPERAND_LIMIT)
        raise_parse_error(ERR_BAD_LET_CONST_FORMAT, word, make_snippet(statement, 120));
    for (int32_t i = 0; i < n; i++) {
        int64_t name = declared_name(values[i]);
        if (name < 0)
            raise_parse_error(ERR_BAD_LET_CONST_FORMAT, word, make_snippet(statement, 120));
        auto id = static_cast<uint32_t>(name);
        bool duplicate;
        // base is above 0 while a block is open, and then only that block's own names count.
        // Otherwise the name must be new among the locals of the enclosing function, if there is
        // one, and among the globals.
        if (block_names.base > 0)
            duplicate = holds_name(block_names, block_names.base, id);  // enclosing blocks' names may be reused
        else
            duplicate = (function_local_names.base > 0 && holds_name(function_local_names, function_local_names.base, id)) ||
                        find_global(id) >= 0;
        if (duplicate)
            raise_parse_error(ERR_DUPLICATE_LET_CONST_NAME, word, make_snippet(statement, 120));
        append_name(block_names, id);
    }
    *out = make_operation(opcode, n, values, position);
    return rest;
}

[[noreturn]] void raise_bad_function(const char* statement)
{
    raise_parse_error(ERR_BAD_FUNCTION_FORMAT, make_snippet(statement, 120));
}

// The function cell: module, parameter and local counts, body, name list and lines.
ValueHandle make_function_value(const ValueHandle* parameters, int32_t n, int32_t h, ValueHandle body,
                                uint16_t first_line, uint16_t last_line)
{
    // The list holds the parameters first, then the locals, four bytes each: two parameters and
    // one local take 12 bytes, with the local at offset 8. A function with neither keeps handle 0.
    StorageHandle names = 0;
    if (n + h > 0) {
        uint8_t* words;
        names = alloc_storage(4 * (n + h), &words);
        for (int32_t i = 0; i < n; i++)
            store_u32(words + 4 * i, parameters[i]);  // each holds the reference it got when parsed
        for (int32_t i = 0; i < h; i++)
            store_u32(words + 4 * (n + i), function_local_names.ids[function_local_names.base + i]);
    }
    ValueHandle function;
    uint8_t* cell = alloc_cell(TYPE_FUNCTION, &function, 0);
    set_function_module(cell, static_cast<uint8_t>(loading_module));
    set_function_parameter_count(cell, static_cast<uint8_t>(n));
    set_function_local_count(cell, static_cast<uint8_t>(h));
    set_function_body(cell, add_ref(body));
    set_function_names(cell, names);
    set_function_first_line(cell, first_line);
    set_function_last_line(cell, last_line);
    return function;
}

}  // namespace

void register_variable(uint32_t name)
{
    // Outside any function base is 0. A global that already exists is left alone, so declaring it
    // again keeps its value.
    if (function_local_names.base == 0) {
        if (find_global(name) < 0)
            append_global(name & VAR_NAME_MASK, VALUE_UNDEFINED);
        return;
    }
    // Only the innermost function's names are searched, so an inner function gets its own local
    // even when the outer one has the same name.
    if (!holds_name(function_local_names, function_local_names.base, name))
        append_name(function_local_names, name & VAR_NAME_MASK);
}

int32_t open_block_scope()
{
    int32_t saved = block_names.base;
    // With last 3 and base 2, the new base is 4 and the token is 2; closing puts last back to 3
    // and base to 2. An open block's base is at least 1, which parse_let_const relies on.
    block_names.base = block_names.last + 1;
    return saved;
}

void close_block_scope(int32_t token)
{
    // last is worked out from the closing block's base, so this must come before base is
    // overwritten.
    block_names.last = block_names.base - 1;
    block_names.base = token;
}

char* parse_var(char* text, ValueHandle* out, const char* statement, uint32_t position)
{
    ValueHandle values[DECLARATION_LIMIT];
    int32_t n;
    char* rest = parse_expression_list(text, values, DECLARATION_LIMIT, &n, false);
    if (n == 0 || n > OPERATION_OPERAND_LIMIT)
        raise_parse_error(ERR_BAD_VAR_FORMAT, make_snippet(statement, 120));
    for (int32_t i = 0; i < n; i++) {
        int64_t name = declared_name(values[i]);
        if (name < 0)
            raise_parse_error(ERR_BAD_VAR_FORMAT, make_snippet(statement, 120));
        register_variable(static_cast<uint32_t>(name));
    }
    *out = make_operation(OP_VAR, n, values, position);
    return rest;
}

char* parse_let(char* text, ValueHandle* out, const char* statement, uint32_t position)
{
    return parse_let_const(text, out, statement, position, OP_LET, "let");
}

char* parse_const(char* text, ValueHandle* out, const char* statement, uint32_t position)
{
    return parse_let_const(text, out, statement, position, OP_CONST, "const");
}

char* parse_function(char* text, ValueHandle* out, const char* statement, uint32_t position)
{
    uint16_t first_line = parse_line;
    char* p = skip_blanks(text);
    int64_t name = -1;
    if (is_identifier_start_byte(*p)) {
        uint32_t id;
        p = const_cast<char*>(read_identifier(p, &id));
        if (id < PREDEFINED_NAME_COUNT)
            raise_parse_error(ERR_BAD_FUNCTION_NAME, make_snippet(statement, 120));
        // Registered before base moves, so the name belongs to the scope around the function, and
        // it is already known while the body compiles.
        register_variable(id);
        name = id;
        p = skip_blanks(p);
    }
    if (*p != '(')
        raise_bad_function(statement);
    char* close = find_closing_bracket(p + 1, ')', '(');
    if (!close)
        raise_bad_function(statement);
    *close = 0;
    ValueHandle parameters[DECLARATION_LIMIT];
    int32_t n;
    // The NUL written over the closing bracket ends the list there. Text left over, as after the
    // ';' in `(a; b)`, is refused.
    char* rest = parse_expression_list(p + 1, parameters, DECLARATION_LIMIT, &n, true);
    if (*rest != 0)
        raise_bad_function(statement);
    for (int32_t i = 0; i < n; i++)
        if (declared_name(parameters[i]) < 0)
            raise_bad_function(statement);
    *close = ')';
    p = skip_blanks(close + 1);
    if (*p != '{')
        raise_bad_function(statement);

    // The function's locals are stacked above those of the enclosing function. make_function_value
    // copies them from base on, so last and base may go back only after it has run.
    int32_t saved_base = function_local_names.base;
    function_local_names.base = function_local_names.last + 1;
    ValueHandle body;
    uint16_t last_line;
    p = parse_block(p, &body, &last_line);
    // With base 5 and last 7, h is 3. A body that registers no names leaves last at base - 1 and
    // gives 0.
    int32_t h = function_local_names.last - function_local_names.base + 1;
    if (h > 255)
        raise_bad_function(statement);  // the local count is one byte
    ValueHandle function = make_function_value(parameters, n, h, body, first_line, last_line);
    function_local_names.last = function_local_names.base - 1;
    function_local_names.base = saved_base;

    if (name >= 0) {
        // A named function compiles to the assignment `name = function`, so the variable gets its
        // value when that Operation runs.
        ValueHandle operands[2] = {static_cast<ValueHandle>(name), function};
        *out = make_operation(OP_ASSIGN, 2, operands, position);
    } else {
        *out = function;
    }
    // Set last, because parsing the parameters clears it. The expression list around the
    // definition then stops right after the closing brace, with no ';' needed.
    function_defined = 1;
    return p;
}

void reset_declaration_state()
{
    // Only the marks go back to 0; an array that has grown keeps its capacity.
    function_local_names.last = 0;
    function_local_names.base = 0;
    block_names.last = 0;
    block_names.base = 0;
    function_defined = 0;
}
