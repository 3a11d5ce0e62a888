// Evaluation of compiled code: the tree walk over names, literals and Operation cells, and
// the handler table indexed by opcode − OPCODE_FIRST.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "engine/values/opcodes.h"
#include "engine/values/value_cells.h"

// A handler takes the address of its Operation cell and returns a value handle.
using OpcodeHandler = ValueHandle (*)(uint8_t* operation);
extern const std::span<const OpcodeHandler, OPCODE_TABLE_SIZE> OPCODE_HANDLERS;
#if SCRIPTRUN_DEBUGGER
// The same table for expressions the debugger evaluates, with the refused constructs.
extern const std::array<OpcodeHandler, OPCODE_TABLE_SIZE> DEBUG_EVAL_HANDLERS;
#endif

// Every handler of the opcode list, declared once.
#define X(number, name, handler, fewest, most, operands, place, stop, debug_refused, level) \
    ValueHandle handler(uint8_t* operation);
#include "engine/values/opcodes.def"
#undef X

// The value of a compiled expression: a value something else holds, or a new temporary
// that the caller disposes of with free_if_unreferenced when it does not store it.
ValueHandle evaluate(ValueHandle handle);
// The same for the cell of an Operation (what evaluate runs for one).
ValueHandle evaluate_operation(uint8_t* operation);

// Whether h names a variable: a name above the immediate values (undefined, true, ... NaN),
// which evaluate gives as themselves.
inline bool is_variable_name(ValueHandle h)
{
    return value_type(h) == TYPE_NAME && (h & 0x0FFFFFFF) > VALUE_NAN;
}

// A variable's value by name; sets value_ptr to its slot. A name no variable has becomes a
// new global holding undefined.
ValueHandle lookup_variable(ValueHandle name);
// The name id that lookup_variable resolved last, NO_LOOKUP_NAME when cleared.
constexpr uint32_t NO_LOOKUP_NAME = 0xFFFFFFFFu;
extern uint32_t last_lookup_name;

// A template string's text with each ${...} part compiled, run and replaced by its value's
// text: a new String.
ValueHandle expand_template(ValueHandle string);
// Array, keyed-array and object literals: a new container (a temporary) every time, so that
// what one evaluation's value is given never shows in the next; nested literals are new too.
ValueHandle evaluate_array_literal(ValueHandle literal);
ValueHandle evaluate_keyed_array_literal(ValueHandle literal);
ValueHandle evaluate_object_literal(ValueHandle literal);

