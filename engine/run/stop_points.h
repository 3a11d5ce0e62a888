// The opcodes whose nodes are debugger stop points, and the start-up fill of the per-opcode
// flag table that make_operation reads.
#pragma once
#include <cstdint>

// Zero-ended list of the opcodes whose rows mark them stop points, in opcode order.
extern const uint8_t* const STOP_POINT_OPCODES;

// Clears stop_point_flags and sets the entry of every listed opcode.
void fill_stop_point_flags();
