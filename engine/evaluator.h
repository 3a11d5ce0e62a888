// Evaluation of compiled code: the tree walk over names, literals and Operation cells, and
// the handler table indexed by opcode − 100.
#pragma once
#include <cstdint>

#include "engine/value_cells.h"

enum Opcode : int {
#define X(number, handler, debug_rejected, construct) OP_##handler##_##number = number,
#include "engine/opcodes.def"
#undef X
};

constexpr int OPCODE_FIRST = 100;
constexpr int OPCODE_TABLE_SIZE = 129;  // opcodes 100-228

// A handler takes the address of its Operation cell and returns a value handle.
using OpcodeHandler = ValueHandle (*)(uint8_t* operation);
extern const OpcodeHandler OPCODE_HANDLERS[OPCODE_TABLE_SIZE];

// The value of a compiled expression: a value something else holds, or a new temporary
// that the caller disposes of with free_if_unreferenced when it does not store it.
ValueHandle evaluate(ValueHandle handle);

// Operand access of Operation cells.
inline int operation_opcode(const uint8_t* op) { return op[3]; }
inline int32_t operation_count(const uint8_t* op) { return op[2] == 255 ? load_i32(op + 12) : op[2]; }
inline uint32_t operation_position(const uint8_t* op) { return load_u32(op + 12) & 0x7FFFFFFF; }
inline ValueHandle operation_operand(const uint8_t* op, int32_t i)
{
    if (op[2] > 2)  // a list in storage (also 255, a block of 255 or more statements)
        return load_u32(storage_ptr(load_u32(op + 4)) + 4 * i);
    return load_u32(op + 4 + 4 * i);
}
