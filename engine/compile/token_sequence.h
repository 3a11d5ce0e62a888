// The working record of one expression parse and the nesting guard of the compiler. The
// records live on the heap, one per nesting level, so that deep nesting never grows the C
// stack by their size; the guard refuses nesting beyond COMPILE_NESTING_LIMIT.
#pragma once
#include <cstdint>

#include "engine/values/errors.h"

constexpr uint32_t NO_OPERAND = 0x0FFFFFFF;
constexpr int TOKEN_SLOTS = 1280;
constexpr int TOKEN_SLOT_LIMIT = 1023;  // an expression of more slots is refused
constexpr int PRECEDENCE_LEVEL_COUNT = 18;
constexpr uint8_t OPERAND_CODE = 1;
constexpr uint8_t LAST_OPERAND_CODE = 30;  // every code of 30 or less counts as an operand

struct TokenSequence {
    uint32_t values[TOKEN_SLOTS];     // value handle, name id, argument list or NO_OPERAND
    uint8_t codes[TOKEN_SLOTS];       // 1 for an operand, else the operator's opcode
    uint32_t positions[TOKEN_SLOTS];  // PositionWord of the token that opened the slot
    bool levels[PRECEDENCE_LEVEL_COUNT];
    int32_t count;
};

// Nesting of statements, expression lists and elements; every level takes one unit.
constexpr int COMPILE_NESTING_LIMIT = 200;
extern int compile_nesting;

// Enters one nesting level for the construct whose text is given; beyond the limit raises
// the parse error row, whose text quotes the construct's (120 characters) through one %s.
class NestingGuard {
public:
    NestingGuard(ErrorId error, const char* text);
    ~NestingGuard() { compile_nesting--; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    // A fresh sequence of this level (count 0, no level present).
    TokenSequence& fresh_sequence();
};
