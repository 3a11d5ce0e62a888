// The compiled form of a regular expression: the RegexpNode list and literal pool of a
// RegexpObject (whose fields are in cell_layouts.h), with the option, node-kind and
// quantifier constants.
// Records are unaligned in storage, so every field is read and written through raw_memory.
#pragma once
#include <cstdint>

#include "engine/values/cell_layouts.h"
#include "engine/values/raw_memory.h"
#include "engine/values/storage_areas.h"
#include "engine/values/value_cells.h"

constexpr uint8_t OPTION_MULTILINE = 0x04;
constexpr uint8_t OPTION_IGNORE_CASE = 0x08;
constexpr uint8_t OPTION_GLOBAL = 0x10;
constexpr uint8_t OPTION_STICKY = 0x20;
constexpr uint8_t OPTION_DOT_ALL = 0x40;
constexpr uint8_t OPTION_BRANCH_LIST = 0x80;

enum RegexpNodeKind : uint8_t {
    NODE_RUN = 10,
    NODE_UNIT = 11,
    NODE_LINE_START = 12,
    NODE_LINE_END = 13,
    NODE_CLASS = 20,
    NODE_NEGATED_CLASS = 21,
    NODE_WORD = 22,
    NODE_NOT_WORD = 23,
    NODE_DIGIT = 24,
    NODE_NOT_DIGIT = 25,
    NODE_SPACE = 26,
    NODE_NOT_SPACE = 27,
    NODE_BOUNDARY = 28,
    NODE_NOT_BOUNDARY = 29,
    NODE_ANY = 30,
    NODE_BACKREFERENCE = 31,
    NODE_ANY_UNIT = 33,
    NODE_CAPTURE = 60,
    NODE_GROUP = 61,
};

constexpr uint8_t QUANT_EXACT = 0x01;
constexpr uint8_t QUANT_OPTIONAL = 0x02;
constexpr uint8_t QUANT_RANGE = 0x04;
constexpr uint8_t QUANT_OPEN = 0x08;
constexpr uint8_t QUANT_LAZY = 0x20;

constexpr uint8_t LOOKAHEAD = 'F';
constexpr uint8_t NEGATIVE_LOOKAHEAD = 'G';
constexpr uint8_t LOOKBEHIND = 'P';
constexpr uint8_t NEGATIVE_LOOKBEHIND = 'Q';

constexpr uint8_t CLASS_WORD = 0x01;
constexpr uint8_t CLASS_NOT_WORD = 0x02;
constexpr uint8_t CLASS_DIGIT = 0x04;
constexpr uint8_t CLASS_NOT_DIGIT = 0x08;
constexpr uint8_t CLASS_SPACE = 0x10;
constexpr uint8_t CLASS_NOT_SPACE = 0x20;

constexpr int32_t REGEXP_MAX_COUNT = 65535;

// One step of a node list, as the matcher and the source writer read it.
struct RegexpNode {
    uint32_t sub_pattern = 0;
    uint32_t name_id = 0;
    uint8_t opcode = 0;
    uint8_t quantifier = 0;
    uint8_t lookaround = 0;
    uint8_t tag = 0;
    uint16_t min_count = 0;
    uint16_t max_count = 0;
    uint16_t pool_offset = 0;
    uint16_t unit_count = 1;
};
constexpr int32_t REGEXP_NODE_BYTES = 20;
constexpr int REGEXP_NODE_MIN_COUNT_AT = 12;  // a capture node's recorded start
constexpr int REGEXP_NODE_MAX_COUNT_AT = 14;  // a capture node's recorded end

inline uint16_t pool_unit(const uint8_t* pool, int32_t i) { return load_u16(pool + 2 * i); }
inline ValueHandle regexp_branch(ValueHandle list, int32_t i) { return load_u32(regexp_items(list) + 4 * i); }

inline RegexpNode read_regexp_node(const uint8_t* list, int32_t i)
{
    const uint8_t* p = list + REGEXP_NODE_BYTES * i;
    RegexpNode node;
    node.sub_pattern = load_u32(p);
    node.name_id = load_u32(p + 4);
    node.opcode = p[8];
    node.quantifier = p[9];
    node.lookaround = p[10];
    node.tag = p[11];
    node.min_count = load_u16(p + REGEXP_NODE_MIN_COUNT_AT);
    node.max_count = load_u16(p + REGEXP_NODE_MAX_COUNT_AT);
    node.pool_offset = load_u16(p + 16);
    node.unit_count = load_u16(p + 18);
    return node;
}
inline void write_regexp_node(uint8_t* list, int32_t i, const RegexpNode& node)
{
    uint8_t* p = list + REGEXP_NODE_BYTES * i;
    store_u32(p, node.sub_pattern);
    store_u32(p + 4, node.name_id);
    p[8] = node.opcode;
    p[9] = node.quantifier;
    p[10] = node.lookaround;
    p[11] = node.tag;
    store_u16(p + REGEXP_NODE_MIN_COUNT_AT, node.min_count);
    store_u16(p + REGEXP_NODE_MAX_COUNT_AT, node.max_count);
    store_u16(p + 16, node.pool_offset);
    store_u16(p + 18, node.unit_count);
}

// The positions a search records in a NODE_CAPTURE: the low 16 bits of its start and end in
// min_count and max_count, the high 16 bits in pool_offset and unit_count (which a capture
// node does not otherwise use, 0 from the compiler), so that any subject length is kept.
inline int32_t capture_start(const RegexpNode& node) { return node.min_count | (int32_t{node.pool_offset} << 16); }
inline int32_t capture_end(const RegexpNode& node) { return node.max_count | (int32_t{node.unit_count} << 16); }
inline void store_capture(uint8_t* list, int32_t i, int32_t start, int32_t end)
{
    uint8_t* p = list + REGEXP_NODE_BYTES * i;
    store_u16(p + 12, static_cast<uint16_t>(start));
    store_u16(p + 14, static_cast<uint16_t>(end));
    store_u16(p + 16, static_cast<uint16_t>(start >> 16));
    store_u16(p + 18, static_cast<uint16_t>(end >> 16));
}
