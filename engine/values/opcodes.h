// The opcodes of Operation cells and what the list in opcodes.def says of each: the Opcode
// names, and per opcode its operand layout, its place, stop-point and debugger flags and its
// precedence level, indexed by opcode - OPCODE_FIRST. The handler table is built from the
// same rows in the evaluator.
#pragma once
#include <array>
#include <cstdint>

enum Opcode : int {
#define X(number, name, handler, fewest, most, operands, place, stop, debug_refused, level) name = number,
#include "engine/values/opcodes.def"
#undef X
};

constexpr int OPCODE_FIRST = 100;
constexpr int OPCODE_LAST = 228;
constexpr int OPCODE_TABLE_SIZE = OPCODE_LAST - OPCODE_FIRST + 1;

constexpr int32_t ANY_OPERAND_COUNT = 0x7FFFFFFF;  // a block holds any number of statements

struct OpcodeFacts {
    uint8_t fewest;        // operand counts the compiler makes
    int32_t most;
    const char* operands;  // operand letters (opcodes.def)
    bool place;
    bool stop_point;
    bool debug_refused;
    int8_t level;          // precedence level, -1 for none
};

inline constexpr OpcodeFacts OPCODE_FACTS[] = {
#define X(number, name, handler, fewest, most, operands, place, stop, debug_refused, level) \
    {fewest, most, operands, place != 0, stop != 0, debug_refused != 0, level},
#include "engine/values/opcodes.def"
#undef X
};

// Every table indexed by opcode - OPCODE_FIRST relies on one row per opcode, in order.
constexpr bool opcode_rows_in_order()
{
    int expected = OPCODE_FIRST;
    bool in_order = true;
#define X(number, name, handler, fewest, most, operands, place, stop, debug_refused, level) \
    in_order = in_order && (number) == expected++;
#include "engine/values/opcodes.def"
#undef X
    return in_order;
}
static_assert(std::size(OPCODE_FACTS) == OPCODE_TABLE_SIZE, "one row for each opcode 100-228");
static_assert(opcode_rows_in_order(), "the rows of opcodes.def are in opcode order");

// The row of an opcode in 100-228.
constexpr const OpcodeFacts& opcode_facts(int opcode) { return OPCODE_FACTS[opcode - OPCODE_FIRST]; }
