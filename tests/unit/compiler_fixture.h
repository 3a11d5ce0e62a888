// Compiling source text in tests: a fresh engine and compile state per test, and a compact
// dump of compiled trees, "(opcode operand ...)", to compare against.
#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/values/cell_layouts.h"
#include "engine/values/global_variables.h"
#include "engine/values/handle_list.h"
#include "engine/compile/module_compiler.h"
#include "engine/values/name_table.h"
#include "engine/compile/source_scanner.h"
#include "engine/values/opcodes.h"
#include "tests/unit/engine_fixture.h"

// Compiles script text inside a test and renders the resulting cells as short strings, so an
// expected tree can be written as a literal. compile and compile_error hand a private copy of the
// source to compile_module as module 0, collect the statements in a HandleList and free it before
// returning. dump then recurses through arrays, objects, functions and operations, with
// dump_operation treating the operands that are storages or plain numbers apart. The functions
// below the class follow the same structure to list reference counts, so a new operand form has to
// be taught to both walks.
class CompilerTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The engine comes up first because the remaining steps work on its tables. Module 0 is
        // named t.js, which is the name that shows up in messages such as "(t.js:3)".
        EngineTest::SetUp();
        reserve_null_storage_handle();
        parse_line = 1;
        reset_compile_state();
        reset_globals();
        set_module_path(0, "t.js");
    }
    void TearDown() override
    {
        // Compile state and globals are released while the engine that holds their cells is still
        // up.
        reset_compile_state();
        reset_globals();
        EngineTest::TearDown();
    }

    // The statements of a module text, each dumped, separated by blanks.
    std::string compile(const std::string& source)
    {
        // The compiler writes into the text it parses, so it gets a copy and source stays intact
        // for the comparison below.
        std::string text = source;
        HandleList list = {0, 0, 0, nullptr};
        compile_module(text.data(), 0, &list);
        std::string out;
        // Dumping has to be done before the list is freed, since it reads list.items and the cells
        // behind them.
        for (int32_t i = 0; i < list.count; i++)
            out += (i ? " " : "") + dump(list.items[i]);
        free_handle_list(&list);
        // Comments may stay blanked after compiling, but any other change to the text must have
        // been undone. A terminator left in the middle of text shows up here as a difference.
        std::string blanked = source;
        blank_comments(blanked.data());
        EXPECT_EQ(text, blanked.c_str()) << "the text was not restored";
        return out;
    }
    // The message of the parse error that compiling raises.
    std::string compile_error(const std::string& source)
    {
        std::string text = source;
        HandleList list = {0, 0, 0, nullptr};
        // The list lives outside the lambda so that it can still be freed after the jump has left
        // compile_module. A jump with a target other than 0 is no parse error and gives the
        // placeholder text.
        ScriptJump jump = expect_jump([&] { compile_module(text.data(), 0, &list); });
        free_handle_list(&list);
        return jump.target == 0 ? raised_message(jump) : "(no parse error)";
    }
    std::vector<std::string> global_names()
    {
        std::vector<std::string> out;
        // last is the index of the final slot and not a count, hence the <=. The name word carries
        // more than the id, so the mask has to come before the lookup.
        for (int32_t i = 0; i <= globals.last; i++) {
            uint32_t id = globals.slots[i].name & VAR_NAME_MASK;
            out.emplace_back(name_text(id), name_length(id));
        }
        return out;
    }

public:
    static std::string name_of(uint32_t id) { return std::string(name_text(id), name_length(id)); }

    // from and n count 4-byte words, not bytes: from = 1 starts reading at byte 4.
    static std::string word_list(uint32_t storage, int32_t from, int32_t n)
    {
        std::string out;
        const uint8_t* words = storage_ptr(storage);
        for (int32_t i = 0; i < n; i++)
            out += (i ? " " : "") + dump(load_u32(words + 4 * (from + i)));
        return out;
    }
    // Word 0 of an argument storage is the number of arguments and the values follow from word 1,
    // so the words 2, a, b print as [a b].
    static std::string argument_list(uint32_t storage)
    {
        return "[" + word_list(storage, 1, load_i32(storage_ptr(storage))) + "]";
    }

    // Names print as their text, Integers in decimal, Floats with an 'f', Strings quoted
    // ('...' or `...` for templates), Operations as (opcode operands...), argument lists as
    // [...], arrays as #[...], objects as #{key:value ...} and functions as
    // <fn parameters|locals lines first-last body>.
    static std::string dump(ValueHandle h)
    {
        char number[64];
        switch (value_type(h)) {
        case TYPE_NAME:
            // The low 24 bits of a name handle are its id; the bits above them must not reach the
            // name table.
            return name_of(h & 0xFFFFFF);
        case TYPE_INTEGER:
            return std::to_string(integer_value(h));
        case TYPE_DOUBLE:
            // 17 significant digits tell any two different doubles apart, so 0.1 prints as
            // 0.10000000000000001f, and the f keeps 2.0 ("2f") distinct from the Integer 2.
            std::snprintf(number, sizeof number, "%.17gf", double_value(h));
            return number;
        case TYPE_STRING: {
            // This is a comparison and not a bit test: a string with a further flag set beside the
            // template flag prints in plain quotes.
            bool tpl = string_flags(h) == STRING_TEMPLATE_FLAG;
            std::string q = tpl ? "`" : "'";
            return q + std::string(string_text(h), string_length(h)) + q;
        }
        case TYPE_ARRAY: {
            const uint8_t* cell = cell_ptr(h);
            return "#[" + word_list(array_items(cell), 0, array_count(cell)) + "]";
        }
        case TYPE_OBJECT: {
            const uint8_t* cell = cell_ptr(h);
            const uint8_t* pairs = storage_ptr(object_pairs(cell));
            std::string out = "#{";
            for (int i = 0; i < object_count(cell); i++)
                out += (i ? " " : "") + name_of(pair_key(pairs, i)) + ":" + dump(pair_value(pairs, i));
            return out + "}";
        }
        case TYPE_FUNCTION: {
            const uint8_t* cell = cell_ptr(h);
            std::string out = "<fn ";
            // One storage holds the parameters followed directly by the locals, so the parameter
            // count is also the index of the first local. Handle 0 means there is no such storage,
            // and only the bar is printed.
            uint32_t names = function_names(cell);
            if (names)
                out += word_list(names, 0, function_parameter_count(cell)) + "|" + word_list(names, function_parameter_count(cell), function_local_count(cell));
            else
                out += "|";
            out += " " + std::to_string(function_first_line(cell)) + "-" + std::to_string(function_last_line(cell));
            return out + " " + dump(function_body(cell)) + ">";
        }
        case TYPE_OPERATION:
            return dump_operation(cell_ptr(h));
        // An unexpected type prints as its number, which makes the comparison fail with a readable
        // text.
        default:
            return "?" + std::to_string(value_type(h));
        }
    }

    static std::string dump_operation(const uint8_t* op)
    {
        int opcode = operation_opcode(op);
        int32_t n = operation_count(op);
        auto operand = [&](int32_t i) -> uint32_t { return operation_operand(op, i); };
        std::string out = "(" + std::to_string(opcode);
        for (int32_t i = 0; i < n; i++) {
            uint32_t v = operand(i);
            std::string text;
            // The branches pick out operands that are not value handles; passing one of those to
            // dump would decode a storage or a number as a value. An argument storage starts with
            // its own length, but the lists of OP_FOR and OP_SWITCH need a neighbouring operand to
            // know theirs. For OP_FOR, an operand 1 of 0x00020003 prints as 2:3 and gives the list
            // 2 + 1 + 3 = 6 words.
            if ((opcode == OP_CALL || opcode == OP_NEW) && i == 1)
                text = argument_list(v);
            else if (opcode == OP_FOR && i == 0)
                text = "{" + word_list(v, 0, static_cast<int32_t>((operand(1) >> 16) + 1 + (operand(1) & 0xFFFF))) + "}";
            else if (opcode == OP_FOR && i == 1)
                text = std::to_string(v >> 16) + ":" + std::to_string(v & 0xFFFF);
            else if ((opcode == OP_FOR_OF || opcode == OP_FOR_IN) && i == 3)
                text = "kind" + std::to_string(v);
            else if (opcode == OP_TRY && i == 1)
                text = v == 0 ? "0" : "{" + word_list(v, 0, 2) + "}";
            else if (opcode == OP_SWITCH && i == 1)
                text = case_table(v);
            else if (opcode == OP_SWITCH && i == 2)
                text = "{" + word_list(v, 0, static_cast<int32_t>(load_u32(storage_ptr(operand(1)) + 4))) + "}";
            else if (opcode == OP_SWITCH && i == 3)
                text = std::to_string(v);
            else
                text = dump(v);
            out += " " + text;
        }
        return out + ")";
    }

    static std::string case_table(uint32_t storage)
    {
        // The table is a row of 8-byte pairs, and k counts them including the first two. Pair 0
        // holds k and the length of the statement list in operand 2; of pair 1 only the second
        // word is read, the 0 before it being fixed text. With k = 4 the case values are in pairs
        // 2 and 3, at bytes 16 and 24.
        const uint8_t* pairs = storage_ptr(storage);
        uint32_t k = load_u32(pairs);
        std::string out = "{" + std::to_string(k) + "," + std::to_string(load_u32(pairs + 4)) + " 0," +
                          std::to_string(load_u32(pairs + 12));
        for (uint32_t i = 2; i < k; i++)
            out += " " + dump(load_u32(pairs + 8 * i)) + "," + std::to_string(load_u32(pairs + 8 * i + 4));
        return out + "}";
    }
};

// Every cell reachable from a compiled statement, walked as dump reads it, with its
// reference count; the compiled code holds exactly one reference to each.
inline void collect_reference_counts(ValueHandle h, std::vector<std::pair<std::string, int>>* out);

// The storage itself gets no entry in out, only the values in it and what they reach.
inline void collect_word_counts(uint32_t storage, int32_t from, int32_t n, std::vector<std::pair<std::string, int>>* out)
{
    for (int32_t i = 0; i < n; i++)
        collect_reference_counts(load_u32(storage_ptr(storage) + 4 * (from + i)), out);
}

// A value is listed before its children, and one reachable along two paths is listed twice,
// because visited cells are not remembered.
inline void collect_reference_counts(ValueHandle h, std::vector<std::pair<std::string, int>>* out)
{
    // A name is an id without a cell, so it has to leave before ref_count and cell_ptr are
    // applied.
    int type = value_type(h);
    if (type == TYPE_NAME)
        return;
    out->emplace_back(CompilerTest::dump(h), ref_count(h));
    const uint8_t* cell = cell_ptr(h);
    if (type == TYPE_ARRAY) {
        collect_word_counts(array_items(cell), 0, array_count(cell), out);
    } else if (type == TYPE_OBJECT) {
        const uint8_t* pairs = storage_ptr(object_pairs(cell));
        for (int i = 0; i < object_count(cell); i++)
            collect_reference_counts(pair_value(pairs, i), out);
    } else if (type == TYPE_FUNCTION) {
        collect_reference_counts(function_body(cell), out);
        // Only the parameters are walked; the locals that follow them in the same storage are left
        // out.
        if (function_names(cell))
            collect_word_counts(function_names(cell), 0, function_parameter_count(cell), out);
    } else if (type == TYPE_OPERATION) {
        int opcode = operation_opcode(cell);
        int32_t n = operation_count(cell);
        auto operand = [&](int32_t i) -> uint32_t { return operation_operand(cell, i); };
        for (int32_t i = 0; i < n; i++) {
            uint32_t v = operand(i);
            if ((opcode == OP_CALL || opcode == OP_NEW) && i == 1)
                collect_word_counts(v, 1, load_i32(storage_ptr(v)), out);
            else if (opcode == OP_FOR && i == 0)
                collect_word_counts(v, 0, static_cast<int32_t>((operand(1) >> 16) + 1 + (operand(1) & 0xFFFF)), out);
            else if ((opcode == OP_FOR && i == 1) || ((opcode == OP_FOR_OF || opcode == OP_FOR_IN) && i == 3) || (opcode == OP_SWITCH && i == 3))
                continue;
            else if (opcode == OP_TRY && i == 1)
                continue;  // the catch list's entries take no reference
            else if (opcode == OP_SWITCH && i == 1) {
                // The first two pairs hold numbers rather than case values, so the walk starts at
                // pair 2, as in case_table.
                const uint8_t* pairs = storage_ptr(v);
                for (uint32_t k = 2; k < load_u32(pairs); k++)
                    collect_reference_counts(load_u32(pairs + 8 * k), out);
            } else if (opcode == OP_SWITCH && i == 2)
                collect_word_counts(v, 0, static_cast<int32_t>(load_u32(storage_ptr(operand(1)) + 4)), out);
            else
                collect_reference_counts(v, out);
        }
    }
}
