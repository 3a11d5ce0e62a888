// Area DW cells, reference counting and freeing by kind, and the makers of Operation and
// Object cells.
#include "engine/values/value_cells.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/opcodes.h"
#include "engine/values/operation_layouts.h"

int loading_module = 0;
uint8_t compile_mark = 0;
uint8_t stop_point_flags[128];

namespace {

constexpr int CELL_TABLE_STEP = buffer_size(128, 2);
constexpr int32_t block_bit_words(int32_t capacity) { return (capacity + 63) / 64; }
uint8_t* initial_blocks[CELL_TABLE_STEP];
int32_t initial_freed[CELL_TABLE_STEP];
uint8_t initial_highest[CELL_TABLE_STEP];
uint64_t initial_free_slots[CELL_TABLE_STEP * CELL_SLOT_WORDS];
uint8_t initial_mapped[CELL_TABLE_STEP];
uint64_t initial_freed_blocks[block_bit_words(CELL_TABLE_STEP)];
std::vector<uint8_t*> placed_areas;     // heap areas behind placed blocks
std::vector<int32_t> placed_block_ids;  // blocks that are pieces of those areas

void set_bit(uint64_t* words, uint32_t i) { words[i >> 6] |= uint64_t{1} << (i & 63); }
void clear_bit(uint64_t* words, uint32_t i) { words[i >> 6] &= ~(uint64_t{1} << (i & 63)); }

// The highest set bit below limit, -1 when none; limit is below the number of bits the
// words hold.
[[gnu::always_inline]] inline int32_t highest_bit_below(const uint64_t* words, int32_t limit)
{
    int32_t w = limit >> 6;
    uint64_t word = words[w] & ((uint64_t{1} << (limit & 63)) - 1);
    while (word == 0) {
        if (--w < 0)
            return -1;
        word = words[w];
    }
    return w * 64 + 63 - std::countl_zero(word);
}

uint64_t* slot_bits(int32_t b) { return cell_blocks.free_slots + static_cast<size_t>(CELL_SLOT_WORDS) * b; }

// Slots a scan reads byte by byte before it turns to the block's bitmap.
constexpr int SHORT_SCAN = 16;

// Maps block b: sets the bit of each of its slots made so far whose byte reads free.
void map_free_slots(int32_t b)
{
    uint64_t* bits = slot_bits(b);
    const uint8_t* base = cell_blocks.blocks[b];
    int made = b == cell_blocks.current ? cell_blocks.next_slot : 256;
    std::memset(bits, 0, CELL_SLOT_WORDS * sizeof(uint64_t));
    for (int s = 0; s < made; s++)
        if (base[16 * s] == FREE_CELL_BYTE)
            set_bit(bits, static_cast<uint32_t>(s));
    cell_blocks.slots_mapped[b] = 1;
}

// The highest slot of block b below stop whose bit is set and whose byte 0 reads
// FREE_CELL_BYTE, -1 when none, mapping the block first; every free slot of a mapped block
// below its highest freed slot has its bit, and bits of cells that no longer read free are
// dropped on the way.
[[gnu::noinline]] int highest_mapped_free_slot_below(int32_t b, int stop)
{
    const uint8_t* base = cell_blocks.blocks[b];
    if (!cell_blocks.slots_mapped[b])
        map_free_slots(b);
    uint64_t* bits = slot_bits(b);
    for (int s = highest_bit_below(bits, stop); s >= 0; s = highest_bit_below(bits, s)) {
        if (base[16 * s] == FREE_CELL_BYTE)
            return s;
        clear_bit(bits, static_cast<uint32_t>(s));
    }
    return -1;
}

// The highest block below limit with freed[b] > 0, -1 when none; stale bits are dropped.
int32_t highest_freed_block_below(int32_t limit)
{
    uint64_t* bits = cell_blocks.freed_blocks;
    for (int32_t b = highest_bit_below(bits, limit); b >= 0; b = highest_bit_below(bits, b)) {
        if (cell_blocks.freed[b] > 0)
            return b;
        clear_bit(bits, static_cast<uint32_t>(b));
    }
    return -1;
}

void free_cell_tables(const CellBlockTable& t)
{
    std::free(t.blocks);
    std::free(t.freed);
    std::free(t.highest_freed);
    std::free(t.free_slots);
    std::free(t.slots_mapped);
    std::free(t.freed_blocks);
}

void grow_cell_tables(int32_t needed)
{
    int32_t capacity = cell_blocks.capacity;
    while (capacity <= needed)
        capacity += CELL_TABLE_STEP;
    CellBlockTable grown = cell_blocks;
    grown.blocks = static_cast<uint8_t**>(std::calloc(capacity, sizeof(uint8_t*)));
    grown.freed = static_cast<int32_t*>(std::calloc(capacity, sizeof(int32_t)));
    grown.highest_freed = static_cast<uint8_t*>(std::calloc(capacity, 1));
    grown.free_slots = static_cast<uint64_t*>(std::calloc(static_cast<size_t>(capacity) * CELL_SLOT_WORDS, sizeof(uint64_t)));
    grown.slots_mapped = static_cast<uint8_t*>(std::calloc(capacity, 1));
    grown.freed_blocks = static_cast<uint64_t*>(std::calloc(block_bit_words(capacity), sizeof(uint64_t)));
    if (!grown.blocks || !grown.freed || !grown.highest_freed || !grown.free_slots || !grown.slots_mapped ||
        !grown.freed_blocks) {
        free_cell_tables(grown);
        raise_no_memory();
    }
    size_t old = static_cast<size_t>(cell_blocks.capacity);
    std::memcpy(grown.blocks, cell_blocks.blocks, old * sizeof(uint8_t*));
    std::memcpy(grown.freed, cell_blocks.freed, old * sizeof(int32_t));
    std::memcpy(grown.highest_freed, cell_blocks.highest_freed, old);
    std::memcpy(grown.free_slots, cell_blocks.free_slots, old * CELL_SLOT_WORDS * sizeof(uint64_t));
    std::memcpy(grown.slots_mapped, cell_blocks.slots_mapped, old);
    std::memcpy(grown.freed_blocks, cell_blocks.freed_blocks, block_bit_words(cell_blocks.capacity) * sizeof(uint64_t));
    if (cell_blocks.owned)
        free_cell_tables(cell_blocks);
    grown.capacity = capacity;
    grown.owned = true;
    cell_blocks = grown;
}

// Block b starts with no freed cells counted and unmapped.
void clear_block_counts(int32_t b)
{
    cell_blocks.freed[b] = 0;
    cell_blocks.highest_freed[b] = 0;
    cell_blocks.slots_mapped[b] = 0;
    clear_bit(cell_blocks.freed_blocks, static_cast<uint32_t>(b));
}

// Makes block number b the current block, with slot 0 taken.
void make_cell_block(int32_t b)
{
    // Handles have 12 bits for the block: refused whenever a block is made, not only when
    // the table is full, so that a handle never wraps onto block 0.
    if (b >= CELL_BLOCK_LIMIT)
        raise_eval_error(ERR_CELL_AREA_OVERFLOW);
    if (b >= cell_blocks.capacity)
        grow_cell_tables(b);
    auto* block = static_cast<uint8_t*>(std::malloc(4096));
    if (!block)
        raise_no_memory();
    cell_blocks.blocks[b] = block;
    clear_block_counts(b);
    cell_blocks.current = b;
    cell_blocks.next_slot = 1;
}

}  // namespace

CellBlockTable cell_blocks = {initial_blocks, initial_freed, initial_highest, CELL_TABLE_STEP, -1, 0, 0, 0, -1, false,
                              initial_free_slots, initial_mapped, initial_freed_blocks};

namespace {

// The cell at block, slot handed out: zeroed, byte 0 = (count << 4) | type.
[[gnu::always_inline]] inline uint8_t* hand_out_cell(int32_t block, int slot, int type, ValueHandle* handle, int count)
{
    uint8_t* cell = cell_blocks.blocks[block] + 16 * slot;
    std::memset(cell, 0, 16);
    cell[0] = static_cast<uint8_t>(count << 4 | type);
    *handle = make_handle(type, static_cast<uint32_t>(block) << 8 | static_cast<uint32_t>(slot));
    return cell;
}

// The reuse of the hint block's highest freed slot, which takes it from the counts (free_count,
// freed) and moves highest_freed to below, the next lower slot that reads free.
[[gnu::always_inline]] inline uint8_t* reuse_hint_slot(int below, int type, ValueHandle* handle, int count)
{
    int32_t block = cell_blocks.hint;
    int slot = cell_blocks.highest_freed[block];
    cell_blocks.freed[block]--;
    cell_blocks.free_count--;
    uint8_t* cell = hand_out_cell(block, slot, type, handle, count);
    cell_blocks.highest_freed[block] = static_cast<uint8_t>(below);
    return cell;
}

// The reuse of the hint block's highest freed slot when no slot below it reads free: the
// counts may run ahead of the bytes (a cell counted twice, a byte no longer free), so the
// block's count is dropped and the next cell comes from the highest lower block with a count.
[[gnu::noinline]] uint8_t* reuse_last_hint_slot(int type, ValueHandle* handle, int count)
{
    int32_t block = cell_blocks.hint;
    int slot = cell_blocks.highest_freed[block];
    int32_t left = cell_blocks.freed[block] - 1;
    cell_blocks.freed[block] = left > 0 ? 0 : left;
    int32_t free_count = --cell_blocks.free_count;
    int32_t lower = free_count > 0 ? highest_freed_block_below(block) : -1;
    if (lower >= 0) {
        cell_blocks.hint = lower;
    } else {
        cell_blocks.free_count = 0;
        cell_blocks.hint = -1;
    }
    return hand_out_cell(block, slot, type, handle, count);
}

// The reuse of the hint block's highest freed slot when the short scan found no free byte
// from stop up: the block's bitmap below stop.
[[gnu::noinline]] uint8_t* reuse_hint_slot_from_bitmap(int stop, int type, ValueHandle* handle, int count)
{
    int below = highest_mapped_free_slot_below(cell_blocks.hint, stop);
    if (below < 0)
        return reuse_last_hint_slot(type, handle, count);
    return reuse_hint_slot(below, type, handle, count);
}

// A new slot: the next of the current block, else slot 0 of a new block.
[[gnu::noinline]] uint8_t* alloc_new_cell(int type, ValueHandle* handle, int count)
{
    int32_t block;
    int slot;
    if (cell_blocks.current < cell_blocks.first_new) {
        block = cell_blocks.first_new;
        make_cell_block(block);
        slot = 0;
    } else if (cell_blocks.next_slot < 256) {
        block = cell_blocks.current;
        slot = cell_blocks.next_slot++;
    } else {
        block = cell_blocks.current + 1;
        make_cell_block(block);
        slot = 0;
    }
    return hand_out_cell(block, slot, type, handle, count);
}

}  // namespace

// In the run phase the next cell is the highest freed slot of the hint block, and the block's
// next freed slot the highest below it whose byte reads free: a downward scan of the bytes,
// which past its first SHORT_SCAN slots reads the block's bitmap. Every path here ends in a
// tail call or in no call, so that the common ones save no registers.
uint8_t* alloc_cell_general(int type, ValueHandle* handle, int count)
{
    if (reclaim_mode != 1 || cell_blocks.free_count <= 0) {
        if (cell_blocks.current >= cell_blocks.first_new && cell_blocks.next_slot < 256)
            return hand_out_cell(cell_blocks.current, cell_blocks.next_slot++, type, handle, count);
        return alloc_new_cell(type, handle, count);
    }
    int32_t block = cell_blocks.hint;
    int slot = cell_blocks.highest_freed[block];
    if (cell_blocks.freed[block] <= 1)
        return reuse_last_hint_slot(type, handle, count);
    const uint8_t* base = cell_blocks.blocks[block];
    int stop = slot > SHORT_SCAN ? slot - SHORT_SCAN : 0;
    for (int s = slot - 1; s >= stop; s--)
        if (base[16 * s] == FREE_CELL_BYTE)
            return reuse_hint_slot(s, type, handle, count);
    if (stop == 0)
        return reuse_last_hint_slot(type, handle, count);
    return reuse_hint_slot_from_bitmap(stop, type, handle, count);
}

int add_ref_get_count(ValueHandle handle)
{
    int type = value_type(handle);
    if (is_immediate_type(type))
        return type;
    uint8_t* p = value_address(handle);
    int previous = p[0] >> 4;
    if (previous != REF_PERMANENT)
        p[0] = static_cast<uint8_t>(p[0] + 0x10);
    return previous * 16;
}

void drop_ref_keep(ValueHandle handle)
{
    if (is_immediate_type(value_type(handle)))
        return;
    uint8_t* p = value_address(handle);
    int count = p[0] >> 4;
    if (count != 0 && count != REF_PERMANENT)
        p[0] = static_cast<uint8_t>(p[0] - 0x10);
}



void release_list(StorageHandle list, int32_t n)
{
    if (n > 0) {
        uint8_t* items = storage_ptr(list);
        for (int32_t i = 0; i < n; i++)
            release_value(load_u32(items + 4 * i));
    }
    free_storage(list);
}

void release_pair_values(StorageHandle list, int32_t n)
{
    if (n > 0) {
        uint8_t* pairs = storage_ptr(list);
        for (int32_t i = 0; i < n; i++)
            release_value(pair_value(pairs, i));
    }
    free_storage(list);
}

namespace {

// The words of an Operation by their kinds: the values it holds and the lists it owns.
class OperationWords final : public OperationWalker {
public:
    std::vector<ValueHandle> values;
    std::vector<StorageHandle> lists;
    const uint8_t* list_words(StorageHandle list, int64_t) override { return storage_ptr(list); }
    bool visit_word(const OperationWord& word) override
    {
        if (word.kind == WordKind::VALUE)
            values.push_back(word.value);
        else if (word.kind == WordKind::LIST && word.value != 0)
            lists.push_back(word.value);
        return true;
    }
};

}  // namespace

// Releases what an Operation holds: its operands and the values in the lists its operands
// name (for clauses, arguments, catch parts, case tables), then frees those lists. Code that
// is compiled at run time (templates, eval, the entry call) is given back whole this way.
void release_operation_words(const uint8_t* cell)
{
    OperationWords words;
    if (!walk_operation(cell, words)) {
        // Not a layout the compiler makes: release the operands as plain values.
        int32_t n = operation_count(cell);
        if (n > 2 || operation_count_byte(cell) == OPERATION_LONG_BLOCK) {
            release_list(operation_operand_list(cell), n);
        } else {
            if (n >= 1)
                release_value(operation_first(cell));
            if (n == 2)
                release_value(operation_second(cell));
        }
        return;
    }
    for (ValueHandle value : words.values)
        release_value(value);
    for (StorageHandle list : words.lists)
        free_storage(list);
}

namespace {

bool is_container_type(int type) { return type == TYPE_ARRAY || type == TYPE_KEYED || type == TYPE_OBJECT; }

// The value words of a container being freed: the element handles of an array, the value
// word of each MemberPair of a keyed array or an object.
struct ContainerWords {
    StorageHandle list;
    int32_t count;
    int32_t stride;        // bytes from one value word to the next
    const uint8_t* first;  // the first value word; null when there is none
};

ContainerWords container_words(const uint8_t* cell)
{
    ContainerWords words;
    int offset = PAIR_VALUE_AT;
    switch (cell[0] & 15) {
    case TYPE_ARRAY:
        words = {array_items(cell), array_count(cell), 4, nullptr};
        offset = 0;
        break;
    case TYPE_KEYED:
        words = {keyed_pairs(cell), keyed_count(cell), MEMBER_PAIR_BYTES, nullptr};
        break;
    default:
        words = {object_pairs(cell), object_count(cell), MEMBER_PAIR_BYTES, nullptr};
        break;
    }
    if (words.count > 0)
        words.first = storage_ptr(words.list) + offset;
    return words;
}

// A container being freed keeps its walk in its own dead cell: byte 0 reads as permanent
// (so a reference met again during the walk is left alone), bytes 1-3 name the container
// it was reached from (0 for the first), bytes 12-15 hold the index of its next value word.
// Containers are cells of types 10-12: type and 20 address bits fit in 24 bits.
constexpr int FREEING_NEXT_AT = 12;

void mark_freeing(uint8_t* cell, ValueHandle parent)
{
    cell[0] = static_cast<uint8_t>(REF_PERMANENT << 4 | (cell[0] & 15));
    uint32_t link = (parent >> 4 & 0xF00000) | (parent & 0xFFFFF);
    cell[1] = static_cast<uint8_t>(link);
    cell[2] = static_cast<uint8_t>(link >> 8);
    cell[3] = static_cast<uint8_t>(link >> 16);
}

ValueHandle freeing_parent(const uint8_t* cell)
{
    uint32_t link = cell[1] | static_cast<uint32_t>(cell[2]) << 8 | static_cast<uint32_t>(cell[3]) << 16;
    return (link & 0xF00000) << 4 | (link & 0xFFFFF);
}

// Frees a container and every container that only it held, depth first and in element
// order: each value is released, then the list storage and the cell are freed, exactly as
// a recursive walk would, so the reuse order of cells and storage is that of the recursion.
// The walk keeps its path in the dead cells, not on the C stack, so nesting depth costs
// neither stack nor allocation.
void free_containers(ValueHandle root)
{
    ValueHandle current = root;
    uint8_t* cell = cell_ptr(current);
    mark_freeing(cell, 0);
    ContainerWords words = container_words(cell);
    int32_t next = 0;
    for (;;) {
        if (next < words.count) {
            ValueHandle value = load_u32(words.first + static_cast<size_t>(words.stride) * next);
            next++;
            if (!drop_reference(value))
                continue;
            int type = value_address(value)[0] & 15;
            if (!is_container_type(type)) {
                free_value(type, value);
                continue;
            }
            store_i32(cell + FREEING_NEXT_AT, next);
            uint8_t* child = cell_ptr(value);
            mark_freeing(child, current);
            current = value;
            cell = child;
            words = container_words(cell);
            next = 0;
            continue;
        }
        free_storage(words.list);
        ValueHandle parent = freeing_parent(cell);
        free_cell(current);
        if (parent == 0)
            return;
        current = parent;
        cell = cell_ptr(current);
        words = container_words(cell);
        next = load_i32(cell + FREEING_NEXT_AT);
    }
}

}  // namespace

namespace {

// free_value for every type but Integer and Double, kept apart so that their path saves no
// registers.
[[gnu::noinline]] void free_value_parts(int type, ValueHandle handle)
{
    switch (type) {
    case TYPE_REGEXP:
        release_regexp_parts(handle);
        free_storage(handle & 0xFFFFFF);
        return;
    case TYPE_SQL:
    case TYPE_ERROR:
        free_storage(handle & 0xFFFFFF);
        return;
    case TYPE_INTEGER:
    case TYPE_DATE:
    case TYPE_DOUBLE:
        break;
    case TYPE_STRING:
        free_storage(string_storage(handle));
        break;
    case TYPE_ARRAY:
    case TYPE_KEYED:
    case TYPE_OBJECT:
        free_containers(handle);
        return;
    case TYPE_OPERATION:
        release_operation_words(cell_ptr(handle));
        break;
    case TYPE_FUNCTION: {
        uint8_t* cell = cell_ptr(handle);
        release_value(function_body(cell));
        StorageHandle names = function_names(cell);
        if (names != 0)
            release_list(names, function_parameter_count(cell));  // parameter entries hold references; local ids do not
        break;
    }
    default:
        return;  // immediates and DB_Connection records
    }
    free_cell(handle);
}

}  // namespace

void free_value(int type, ValueHandle handle)
{
    if (type == TYPE_INTEGER || type == TYPE_DOUBLE)  // the most common frees: a cell alone
        free_cell(handle);
    else
        free_value_parts(type, handle);
}

ValueHandle make_operation(int opcode, int32_t n, const ValueHandle* operands, uint32_t position)
{
    ValueHandle handle;
    uint8_t* cell = alloc_cell(TYPE_OPERATION, &handle, 0);
    set_operation_opcode(cell, static_cast<uint8_t>(opcode));
    set_operation_module_byte(cell, static_cast<uint8_t>(loading_module | (stop_point_flags[(opcode + 28) & 0x7F] ? compile_mark : 0x80)));
    if (opcode == OP_BLOCK && n >= 255) {
        set_operation_count_byte(cell, OPERATION_LONG_BLOCK);
        set_operation_statement_count(cell, n);
    } else {
        set_operation_count_byte(cell, static_cast<uint8_t>(n));
        set_operation_position_word(cell, position);
    }
    if (n > 2) {
        uint8_t* list;
        StorageHandle storage = alloc_storage(4 * n, &list);
        cell = cell_ptr(handle);  // allocation never moves cells, but keep the read honest
        set_operation_operand_list(cell, storage);
        for (int32_t i = 0; i < n; i++)
            store_u32(list + 4 * i, add_ref(operands[i]));
    } else {
        if (n >= 1)
            set_operation_first(cell, add_ref(operands[0]));
        if (n == 2)
            set_operation_second(cell, add_ref(operands[1]));
    }
    return handle;
}

ValueHandle make_object(const uint32_t* records, int32_t n)
{
    if (n < 0 || n + 10 > 0xFFFF)
        raise_no_memory();  // the pair count and capacity are 16-bit fields
    ValueHandle handle;
    uint8_t* cell = alloc_cell(TYPE_OBJECT, &handle, 0);
    set_object_count(cell, static_cast<uint16_t>(n));
    set_object_capacity(cell, static_cast<uint16_t>(n + 10));
    uint8_t* pairs;
    StorageHandle storage = alloc_storage(n * 8 + 80, &pairs);
    set_object_pairs(cell, storage);
    for (int32_t i = 0; i < n; i++) {
        set_pair_key(pairs, i, records[2 * i]);
        set_pair_value(pairs, i, add_ref(records[2 * i + 1]));
    }
    return handle;
}

ValueHandle get_self_16(const uint8_t* address)
{
    for (int32_t b = 0; b <= cell_blocks.current; b++) {
        const uint8_t* start = cell_blocks.blocks[b];
        if (start && address >= start && address < start + 4096) {
            uint32_t slot = static_cast<uint32_t>((address - start) / 16);
            return make_handle(address[0] & 15, static_cast<uint32_t>(b) << 8 | slot);
        }
    }
    raise_eval_error(ERR_BAD_SELF_16);
}

namespace {

// The makers of numbers past the inline reuse, apart so that that path keeps no frame.
[[gnu::noinline]] ValueHandle make_integer_general(int32_t value)
{
    ValueHandle handle;
    set_integer_value(alloc_cell_general(TYPE_INTEGER, &handle, 0), value);
    return handle;
}

[[gnu::noinline]] ValueHandle make_double_general(double value)
{
    ValueHandle handle;
    set_double_value(alloc_cell_general(TYPE_DOUBLE, &handle, 0), value);
    return handle;
}

}  // namespace

ValueHandle make_integer(int32_t value)
{
    ValueHandle handle;
    uint8_t* cell = reuse_only_counted_cell(TYPE_INTEGER, &handle, 0);
    if (!cell)
        return make_integer_general(value);
    set_integer_value(cell, value);
    return handle;
}

ValueHandle make_double(double value)
{
    ValueHandle handle;
    uint8_t* cell = reuse_only_counted_cell(TYPE_DOUBLE, &handle, 0);
    if (!cell)
        return make_double_general(value);
    set_double_value(cell, value);
    return handle;
}

ValueHandle make_string(const char* text, int32_t n)
{
    uint8_t* storage;
    StorageHandle text_handle = alloc_storage(n + 12, &storage);  // capacity n + 8, 4 bytes spare
    std::memcpy(storage, text, static_cast<size_t>(n));
    storage[n] = 0;
    ValueHandle handle;
    uint8_t* cell = alloc_cell(TYPE_STRING, &handle, 0);
    set_string_storage(cell, text_handle);
    set_string_capacity(cell, n + 8);
    set_string_length(cell, n);
    return handle;
}

bool string_is_ascii(ValueHandle h)
{
    uint8_t* cell = cell_ptr(h);
    uint8_t facts = string_text_facts(cell);
    if (facts & (STRING_KNOWN_ASCII | STRING_KNOWN_NOT_ASCII))
        return facts & STRING_KNOWN_ASCII;
    const auto* text = reinterpret_cast<const uint8_t*>(string_text(h));
    int32_t n = string_length(h);
    bool ascii = true;
    for (int32_t i = 0; i < n && ascii; i++)
        ascii = text[i] != 0 && text[i] < 0x80;
    set_string_text_facts(cell, ascii ? STRING_KNOWN_ASCII : STRING_KNOWN_NOT_ASCII);
    return ascii;
}

void place_cell_blocks(int32_t first, int32_t k, uint8_t* area, int32_t next_slot)
{
    if (first + k >= CELL_BLOCK_LIMIT - 1) {
        std::free(area);
        raise_eval_error(ERR_CELL_BLOCKS_OVERFLOW);
    }
    if (first + k > cell_blocks.capacity) {
        try {
            grow_cell_tables(first + k - 1);
        } catch (...) {
            std::free(area);
            throw;
        }
    }
    placed_areas.push_back(area);
    for (int32_t i = 0; i < k; i++) {
        cell_blocks.blocks[first + i] = area + static_cast<size_t>(i) * 4096;
        clear_block_counts(first + i);
        placed_block_ids.push_back(first + i);
    }
    cell_blocks.current = first + k - 1;
    cell_blocks.next_slot = next_slot;
}

void reset_cell_blocks()
{
    for (int32_t b : placed_block_ids)
        cell_blocks.blocks[b] = nullptr;
    placed_block_ids.clear();
    for (uint8_t* area : placed_areas)
        std::free(area);
    placed_areas.clear();
    for (int32_t b = 0; b <= cell_blocks.current; b++)
        std::free(cell_blocks.blocks[b]);
    if (cell_blocks.owned)
        free_cell_tables(cell_blocks);
    std::memset(initial_blocks, 0, sizeof initial_blocks);
    std::memset(initial_freed, 0, sizeof initial_freed);
    std::memset(initial_highest, 0, sizeof initial_highest);
    std::memset(initial_free_slots, 0, sizeof initial_free_slots);
    std::memset(initial_mapped, 0, sizeof initial_mapped);
    std::memset(initial_freed_blocks, 0, sizeof initial_freed_blocks);
    cell_blocks = {initial_blocks, initial_freed, initial_highest, CELL_TABLE_STEP, -1, 0, 0, 0, -1, false,
                   initial_free_slots, initial_mapped, initial_freed_blocks};
}
