// Value handles, the 16-byte cells of Area DW and the reference counts that every
// subsystem uses to keep and drop values.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/values/raw_memory.h"
#include "engine/values/storage_areas.h"

using ValueHandle = uint32_t;

enum ValueType : int {
    TYPE_NAME = 0,
    TYPE_SQL = 1,
    TYPE_INTEGER = 2,
    TYPE_CONNECTION = 3,
    TYPE_DATE = 5,
    TYPE_ERROR = 6,
    TYPE_REGEXP = 7,
    TYPE_DOUBLE = 8,
    TYPE_STRING = 9,
    TYPE_ARRAY = 10,
    TYPE_KEYED = 11,
    TYPE_OBJECT = 12,
    TYPE_OPERATION = 13,
    TYPE_FUNCTION = 14,
    TYPE_INDEX_KEY = 15,
};

constexpr ValueHandle VALUE_UNDEFINED = 0;
constexpr ValueHandle VALUE_TRUE = 1;
constexpr ValueHandle VALUE_FALSE = 2;
constexpr ValueHandle VALUE_NULL = 3;
constexpr ValueHandle VALUE_NAN = 4;

constexpr int REF_PERMANENT = 15;
constexpr uint8_t FREE_CELL_BYTE = 0xFF;
constexpr int CELL_BLOCK_LIMIT = 4096;
constexpr uint16_t STRING_TEMPLATE_FLAG = 0x8000;
// The deepest nesting of arrays, keyed arrays and objects that value text, copies and
// front-end records follow; deeper (a container that holds itself) raises the routine's
// type error. Freeing has no such bound.
constexpr int CONTAINER_DEPTH_LIMIT = 1000;

inline int value_type(ValueHandle h) { return (h >> 24) & 15; }
inline ValueHandle make_handle(int type, uint32_t low) { return static_cast<uint32_t>(type) << 24 | low; }
inline ValueHandle make_index_key(uint32_t n) { return 0x0F000000u | (n & 0xFFFFFF); }
inline bool is_immediate_type(int type) { return type == TYPE_NAME || type == TYPE_INDEX_KEY; }
// Types 1, 3, 6 and 7 are storage records named directly by the handle.
inline bool is_record_type(int type) { return type < 8 && ((0xCA >> type) & 1); }

struct CellBlockTable {
    uint8_t** blocks;
    int32_t* freed;          // freed cells per block
    uint8_t* highest_freed;  // highest freed slot per block
    int32_t capacity;
    int32_t current;         // the last block made, -1 at start
    int32_t next_slot;
    int32_t first_new;       // the block where the next bump starts (compiled images move it)
    int32_t free_count;
    int32_t hint;            // the highest block holding freed cells, -1 when none
    bool owned;
    // Bitmaps that spare long scans; a set bit may outlive what it stands for. In a block
    // whose slots_mapped byte is 1, bit (block << 8 | slot) is set for every cell below
    // highest_freed[block] whose byte 0 reads FREE_CELL_BYTE, block b having CELL_SLOT_WORDS
    // words.
    uint64_t* free_slots;
    uint8_t* slots_mapped;
    uint64_t* freed_blocks;  // bit b set whenever b < hint and freed[b] > 0
};
constexpr int CELL_SLOT_WORDS = 4;
extern CellBlockTable cell_blocks;

inline uint8_t* cell_ptr(ValueHandle h) { return cell_blocks.blocks[(h >> 8) & 0xFFF] + 16 * (h & 0xFF); }
// The address of a cell or storage record; immediates have none.
inline uint8_t* value_address(ValueHandle h)
{
    return is_record_type(value_type(h)) ? storage_ptr(h & 0xFFFFFF) : cell_ptr(h);
}
inline int ref_count(ValueHandle h) { return value_address(h)[0] >> 4; }

// A cell of the given type, zeroed, with byte 0 = (count << 4) | type. In the run phase the
// next cell is the highest free slot of the highest block with freed cells counted (freed,
// highest_freed, hint), else the next new slot; alloc_cell_general takes every case.
uint8_t* alloc_cell_general(int type, ValueHandle* handle, int count);
// The only counted cell when it is the last of its block, handed out as alloc_cell_general
// would (leaving nothing counted); null in every other case.
inline uint8_t* reuse_only_counted_cell(int type, ValueHandle* handle, int count)
{
    CellBlockTable& t = cell_blocks;
    if (t.free_count != 1 || reclaim_mode != 1)
        return nullptr;
    int32_t block = t.hint;
    int32_t* freed = t.freed + block;
    if (*freed != 1)
        return nullptr;
    uint32_t slot = t.highest_freed[block];
    uint8_t* cell = t.blocks[block] + 16 * slot;
    *freed = 0;
    t.free_count = 0;
    t.hint = -1;
    std::memset(cell, 0, 16);
    cell[0] = static_cast<uint8_t>(count << 4 | type);
    *handle = make_handle(type, static_cast<uint32_t>(block) << 8 | slot);
    return cell;
}
inline uint8_t* alloc_cell(int type, ValueHandle* handle, int count)
{
    if (uint8_t* cell = reuse_only_counted_cell(type, handle, count))
        return cell;
    return alloc_cell_general(type, handle, count);
}

// Marks a cell free and counts it for reuse (a cell already free is left alone: counting it
// twice would hand it out twice). The bitmaps are kept only as far as the scans read them:
// a scan of block b starts below highest_freed[b], so that slot needs no bit while it is the
// highest, and the search for a lower block starts below hint, so the hint block needs none
// while it is the hint; each gets its bit when it stops being so.
inline void free_cell(ValueHandle handle)
{
    uint32_t block = (handle >> 8) & 0xFFF;
    uint32_t slot = handle & 0xFF;
    uint8_t* cell = cell_blocks.blocks[block] + 16 * slot;
    if (cell[0] == FREE_CELL_BYTE)
        return;
    cell[0] = FREE_CELL_BYTE;
    int32_t* freed = cell_blocks.freed + block;
    int32_t was_freed = *freed;
    *freed = was_freed + 1;
    uint8_t* highest = cell_blocks.highest_freed + block;
    if (was_freed == 0) {
        *highest = static_cast<uint8_t>(slot);
    } else {
        uint32_t lower = slot;
        if (*highest < slot) {
            lower = *highest;
            *highest = static_cast<uint8_t>(slot);
        }
        if (cell_blocks.slots_mapped[block])
            cell_blocks.free_slots[block * CELL_SLOT_WORDS + (lower >> 6)] |= uint64_t{1} << (lower & 63);
    }
    int32_t hint = cell_blocks.hint;
    int32_t b = static_cast<int32_t>(block);
    if (cell_blocks.free_count == 0 || hint < b) {
        if (hint >= 0)
            cell_blocks.freed_blocks[hint >> 6] |= uint64_t{1} << (hint & 63);
        cell_blocks.hint = b;
    } else if (was_freed == 0 && b < hint) {
        cell_blocks.freed_blocks[block >> 6] |= uint64_t{1} << (block & 63);
    }
    cell_blocks.free_count++;
}

// Adds a reference and returns the previous count × 16 (the type itself for immediates).
int add_ref_get_count(ValueHandle handle);
// Removes one reference without ever freeing.
void drop_ref_keep(ValueHandle handle);
// Frees a value whatever its count, with what only it holds. Nested containers are freed
// without recursion, so any depth is safe.
void free_value(int type, ValueHandle handle);
// Gives back the storage that a RegExp record owns besides itself: its node list or branch
// list and every pattern nested in them. Defined by the regular-expression code.
void release_regexp_parts(ValueHandle regexp);

// The reference-count operations run for every value every handler touches: inline.
inline ValueHandle add_ref(ValueHandle handle)
{
    if (is_immediate_type(value_type(handle)))
        return handle;
    uint8_t* p = value_address(handle);
    if ((p[0] >> 4) != REF_PERMANENT)
        p[0] = static_cast<uint8_t>(p[0] + 0x10);
    return handle;
}
// Removes one reference; true when the value is now to be freed (its count reached 0, or
// was 0 already).
inline bool drop_reference(ValueHandle handle)
{
    if (is_immediate_type(value_type(handle)))
        return false;
    uint8_t* p = value_address(handle);
    int count = p[0] >> 4;
    if (count == REF_PERMANENT)
        return false;
    if (count > 1) {
        p[0] = static_cast<uint8_t>(p[0] - 0x10);
        return false;
    }
    if (count == 1)
        p[0] = static_cast<uint8_t>(p[0] - 0x10);
    return true;
}
inline void release_value(ValueHandle handle)
{
    if (is_immediate_type(value_type(handle)))
        return;
    uint8_t* p = value_address(handle);  // found once for the count and the type
    int count = p[0] >> 4;
    if (count == REF_PERMANENT)
        return;
    if (count > 1) {
        p[0] = static_cast<uint8_t>(p[0] - 0x10);
        return;
    }
    if (count == 1)
        p[0] = static_cast<uint8_t>(p[0] - 0x10);
    free_value(p[0] & 15, handle);
}
inline void free_if_unreferenced(ValueHandle handle)
{
    if (is_immediate_type(value_type(handle)))
        return;
    uint8_t* p = value_address(handle);
    if ((p[0] >> 4) == 0)
        free_value(p[0] & 15, handle);
}
void release_operation_words(const uint8_t* cell);
void release_list(StorageHandle list, int32_t n);
void release_pair_values(StorageHandle list, int32_t n);

// Compile state read by make_operation.
extern int loading_module;           // the module being compiled, 0-127
extern uint8_t compile_mark;         // 0x80 while run-time texts are compiled
extern uint8_t stop_point_flags[128];  // index (opcode + 28) & 0x7F

ValueHandle make_operation(int opcode, int32_t n, const ValueHandle* operands, uint32_t position);
ValueHandle make_object(const uint32_t* records, int32_t n);
ValueHandle get_self_16(const uint8_t* address);

ValueHandle make_integer(int32_t value);
ValueHandle make_double(double value);
// A String holding a copy of the n bytes (capacity n + 8, zero byte after the text).
ValueHandle make_string(const char* text, int32_t n);
// Byte 1 of a String cell keeps what the run has learnt about its text, so that character
// positions need not be counted again: whether every byte is 1-127 (then a character is a
// byte). Images never carry it (placing one clears it); code that changes a text in place
// forgets it.
constexpr uint8_t STRING_KNOWN_ASCII = 0x01;
constexpr uint8_t STRING_KNOWN_NOT_ASCII = 0x02;
// The last String whose text the RegExp matcher converted to units has this bit while its
// text stays as it was (an answer of string_is_ascii may clear it; that costs a comparison).
constexpr uint8_t STRING_KEPT_UNITS = 0x04;
// Whether every byte of the String's text is 1-127, learnt on the first question.
bool string_is_ascii(ValueHandle h);

// Installs k blocks carved from one heap area (k × 4096 bytes, taken over) as blocks
// first .. first + k − 1; the last becomes the current block with next_slot cells in use.
void place_cell_blocks(int32_t first, int32_t k, uint8_t* area, int32_t next_slot);

void reset_cell_blocks();
