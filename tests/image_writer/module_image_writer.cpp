// Test support: compiles a source module in the current engine and writes it as a compiled
// module image, with every name, cell handle and storage handle listed for relocation,
// optionally compressed; and writes images of one nested chain of cells, for the bound on
// nesting. Nothing in the system writes images; the loader's tests need them.
#include "tests/image_writer/module_image_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/values/cell_layouts.h"
#include "engine/values/global_variables.h"
#include "engine/values/handle_list.h"
#include "engine/compile/module_compiler.h"
#include "engine/values/name_table.h"
#include "engine/values/opcodes.h"
#include "engine/values/operation_layouts.h"
#include "engine/values/storage_areas.h"
#include "engine/values/value_cells.h"
#include "host/engine_connection.h"
#include "host/module_image.h"

namespace {

// Turns engine state into a byte stream of tagged sections, led by two sizes. One path compiles a
// source text and dumps the cells, storage pages, names and globals the engine then holds; the
// other builds the cells and words of a nested chain by hand, without the compiler. Both collect
// in Relocations the positions of words that hold handles or names, since those numbers hold only
// in the engine that made them. The sections are gathered in Words buffers and closed by
// IMAGE_END, and image_of_stream adds the header.
struct Words {
    std::vector<uint8_t> bytes;
    // Writes the low byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02
    // 01.
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Copies memory as it lies, so multi-byte values inside keep the host's byte order.
    void raw(const void* p, size_t n)
    {
        auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};

// Positions, not values, split by where the word lies (cell or storage) and by what it refers to
// (name, cell or storage). Each list becomes a section of its own, so a position put in the wrong
// list would be relocated as the wrong kind.
struct Relocations {
    std::vector<uint32_t> cell_names, cell_refs_in_cells, storage_refs_in_cells;
    std::vector<uint32_t> word_names, cell_refs_in_words, storage_refs_in_words;
};

// Counts in 4-byte words within a block of 256 cells of 16 bytes. Byte 4 of slot 3 in block 2 is
// word (48 + 4) / 4 = 13, giving 0x2000D. The type bits of the handle are masked away.
uint32_t cell_position(ValueHandle cell, int byte)
{
    uint32_t block = (cell >> 8) & 0xFFF, slot = cell & 0xFF;
    return block << 16 | (slot * 16 + static_cast<uint32_t>(byte)) / 4;
}

// The word position of word i of the storage at handle (class 0).
uint32_t word_position(uint32_t storage, int32_t i)
{
    // Goes through a linear word number so that i can carry into the next page: word 1020 of page
    // 0 plus 6 is 1026, which is word 2 of page 1.
    uint32_t linear = ((storage >> 10) & 1023) * 1024 + (storage & 1023) + static_cast<uint32_t>(i);
    return (linear / 1024) << 10 | linear % 1024;
}

// Works on the bare type number; list_handle asks it after names and errors have been picked out.
bool is_cell_type(int type) { return type >= 2 && type != 3 && type != 4 && type != 6 && type != 7 && type != 15; }

// Lists a handle word of a cell or of storage by what it holds.
void list_handle(uint32_t word, uint32_t position, bool in_cells, Relocations& r)
{
    // The type inside the word picks the list. A word that matches none of the cases is not listed
    // and gets no relocation.
    int type = value_type(word);
    if (type == TYPE_NAME)
        (in_cells ? r.cell_names : r.word_names).push_back(position);
    else if (type == TYPE_ERROR)
        (in_cells ? r.storage_refs_in_cells : r.storage_refs_in_words).push_back(position);
    else if (is_cell_type(type))
        (in_cells ? r.cell_refs_in_cells : r.cell_refs_in_words).push_back(position);
}

// With stride 8 an item is a key word and a value word, so pair 3 takes words 6 and 7; with any
// other stride it is one word. Offsets into items are in bytes, those given to word_position in
// words.
void list_storage_handles(uint32_t storage, int32_t n, int stride, Relocations& r)
{
    const uint8_t* items = storage_ptr(storage);
    for (int32_t i = 0; i < n; i++) {
        if (stride == 8) {
            uint32_t key = load_u32(items + 8 * i);
            // A key that is not a name is left unlisted, while the value beside it is still
            // examined.
            if (value_type(key) == TYPE_NAME)
                r.word_names.push_back(word_position(storage, 2 * i));
            list_handle(load_u32(items + 8 * i + 4), word_position(storage, 2 * i + 1), false, r);
        } else {
            list_handle(load_u32(items + 4 * i), word_position(storage, i), false, r);
        }
    }
}

// Lists the words of an Operation by what its layout says they hold.
class OperationLister final : public OperationWalker {
public:
    OperationLister(ValueHandle cell, Relocations& r) : cell_(cell), r_(r) {}
    const uint8_t* list_words(StorageHandle list, int64_t) override { return storage_ptr(list); }
    bool visit_word(const OperationWord& word) override
    {
        // A word sits either in the Operation's own cell or in a list it names, and the two use
        // different position forms.
        uint32_t position = word.in_cell ? cell_position(cell_, word.index) : word_position(word.storage, word.index);
        switch (word.kind) {
        // A VALUE word carries its own type, which decides the list; for NAME and LIST the layout
        // has already settled it.
        case WordKind::VALUE:
            list_handle(word.value, position, word.in_cell, r_);
            break;
        case WordKind::NAME:
            (word.in_cell ? r_.cell_names : r_.word_names).push_back(position);
            break;
        case WordKind::LIST:
            if (word.value != 0)  // 0 names no list and stays 0
                (word.in_cell ? r_.storage_refs_in_cells : r_.storage_refs_in_words).push_back(position);
            break;
        case WordKind::RAW:
            break;
        }
        return true;
    }

private:
    ValueHandle cell_;
    Relocations& r_;
};

// Lists the references in the cell and the handles in the storage it owns, but does not descend
// into other cells, which the caller's loop reaches by themselves. Returns false only when an
// Operation cannot be walked by its layout.
bool list_cell(ValueHandle h, const uint8_t* cell, Relocations& r)
{
    switch (cell[0] & 15) {
    case TYPE_STRING:
        r.storage_refs_in_cells.push_back(cell_position(h, STRING_STORAGE_AT));
        break;
    case TYPE_ARRAY:
    case TYPE_KEYED:
        r.storage_refs_in_cells.push_back(cell_position(h, ARRAY_ITEMS_AT));
        // An Array holds bare values, a keyed one pairs of key and value, hence the two strides.
        list_storage_handles(array_items(cell), array_count(cell), (cell[0] & 15) == TYPE_ARRAY ? 4 : MEMBER_PAIR_BYTES, r);
        break;
    case TYPE_OBJECT:
        r.storage_refs_in_cells.push_back(cell_position(h, OBJECT_PAIRS_AT));
        r.cell_names.push_back(cell_position(h, OBJECT_CLASS_NAME_AT));
        list_storage_handles(object_pairs(cell), object_count(cell), MEMBER_PAIR_BYTES, r);
        break;
    case TYPE_OPERATION: {
        OperationLister lister(h, r);
        if (!walk_operation(cell, lister))
            return false;
        break;
    }
    case TYPE_FUNCTION:
        r.cell_refs_in_cells.push_back(cell_position(h, FUNCTION_BODY_AT));
        // Storage handle 0 means no names; listing it would have the null handle relocated.
        // Otherwise the parameter and local names share one list, one word each.
        if (function_names(cell) != 0) {
            r.storage_refs_in_cells.push_back(cell_position(h, FUNCTION_NAMES_AT));
            list_storage_handles(function_names(cell), function_parameter_count(cell) + function_local_count(cell), 4, r);
        }
        break;
    default:
        break;
    }
    return true;
}

// No byte length is written, so the payload's size must follow from the tag, the count and the
// payload itself.
void section(Words& out, uint32_t tag, uint32_t count, const Words& payload)
{
    out.u32(tag);
    out.u32(count);
    out.raw(payload.bytes.data(), payload.bytes.size());
}

void list_section(Words& out, uint32_t tag, const std::vector<uint32_t>& items)
{
    // The count is in items, not bytes: three positions give a count of 3 and 12 payload bytes.
    Words payload;
    for (uint32_t v : items)
        payload.u32(v);
    section(out, tag, static_cast<uint32_t>(items.size()), payload);
}

// A word reached twice (a list shared by two cells) is still relocated once.
void position_section(Words& out, uint32_t tag, std::vector<uint32_t> positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    list_section(out, tag, positions);
}

// Zero runs of 5 or more become the run marker and a count; the markers stand doubled or,
// for the run marker, followed by 0. No codes.
std::vector<uint8_t> compress(const std::vector<uint8_t>& in)
{
    const uint8_t run = 0xF0, pair = 0xF1, triple = 0xF2, quad = 0xF3;
    // The stream opens with the four marker bytes themselves, then two zero bytes.
    std::vector<uint8_t> out = {run, pair, triple, quad, 0, 0};
    for (size_t i = 0; i < in.size();) {
        uint8_t b = in[i];
        if (b == 0) {
            size_t n = 1;
            // The run length must fit one byte, so 300 zeros become two runs, of 255 and 45.
            while (i + n < in.size() && in[i + n] == 0 && n < 255)
                n++;
            if (n >= 5) {
                out.push_back(run);
                out.push_back(static_cast<uint8_t>(n));
            } else {
                // A run of 1 to 4 zeros is copied as it is.
                out.insert(out.end(), n, 0);
            }
            i += n;
            continue;
        }
        // A data byte equal to a marker needs an escape: 0xF1 goes out as F1 F1 and 0xF0 as F0 00.
        // The latter cannot be mistaken for a run, whose count is at least 5.
        out.push_back(b);
        if (b == pair || b == triple || b == quad)
            out.push_back(b);
        else if (b == run)
            out.push_back(0);
        i++;
    }
    return out;
}

// The image of a section stream that ends with IMAGE_END: its header, then the stream,
// compressed when asked and smaller so.
std::vector<uint8_t> image_of_stream(const Words& stream, bool compressed)
{
    std::vector<uint8_t> stored = compressed ? compress(stream.bytes) : stream.bytes;
    if (stored.size() == stream.bytes.size())
        stored = stream.bytes;  // equal sizes mean an uncompressed stream to the reader
    Words image;
    // The unpacked size comes first, then the stored size; the reader tells the two forms apart by
    // comparing them.
    image.u32(static_cast<uint32_t>(stream.bytes.size()));
    image.u32(static_cast<uint32_t>(stored.size()));
    image.raw(stored.data(), stored.size());
    return image.bytes;
}

// (full units << 16) | items in the last unit, as the cells and words counts are written.
uint32_t unit_count(int32_t items, int32_t per_unit)
{
    if (items == 0)
        return 0;
    // Subtracting 1 keeps an exactly full unit as the last one: with 256 per unit, 256 items give
    // 0 full and 256 left, while 257 give 1 full and 1 left.
    int32_t full = (items - 1) / per_unit;
    return static_cast<uint32_t>(full) << 16 | static_cast<uint32_t>(items - full * per_unit);
}

}  // namespace

// The compile comes first because the sections are read from the engine's global state afterwards.
// They take all the cells, pages, names and globals found there, not just those the code reaches.
// Returns an empty vector when an Operation does not fit its layout.
std::vector<uint8_t> write_module_image(const std::string& source, bool compressed)
{
    connect_engine();
    reserve_null_storage_handle();  // as in a run: storage handle 0 stays "none"
    seed_name_table();
    HandleList code = {0, 0, 0, nullptr};
    // A copy, because compile_module is given a writable buffer.
    std::string text = source;
    compile_module(text.data(), 0, &code);

    Words stream;
    // current is the index of the last block, negative when there is none: block 2 with next_slot
    // 10 means 2 * 256 + 10 = 522 cells.
    int32_t cells = cell_blocks.current < 0 ? 0 : cell_blocks.current * 256 + cell_blocks.next_slot;
    Words cell_bytes;
    for (int32_t b = 0; b <= cell_blocks.current; b++)
        cell_bytes.raw(cell_blocks.blocks[b], b == cell_blocks.current ? cell_blocks.next_slot * 16 : 4096);
    uint32_t full_blocks = cells == 0 ? 0 : static_cast<uint32_t>((cells - 1) / 256);
    section(stream, IMAGE_CELLS, cells == 0 ? 0 : full_blocks << 16 | static_cast<uint32_t>(cells - full_blocks * 256),
            cell_bytes);

    Words words, used;
    int32_t pages = free_pages.last_page + 1;
    for (int32_t p = 0; p < pages; p++) {
        // Pages before the last go out whole, used or not, so that a word's place in the payload
        // still follows from its page and index. The used counts are gathered apart and appended
        // after the words of all pages.
        words.raw(free_pages.pages[p], 4 * static_cast<size_t>(p + 1 == pages ? free_pages.used[p] : 1024));
        used.u32(static_cast<uint32_t>(free_pages.used[p]));
    }
    words.raw(used.bytes.data(), used.bytes.size());
    uint32_t last_words = pages == 0 ? 0 : static_cast<uint32_t>(free_pages.used[pages - 1]);
    section(stream, IMAGE_FREE_WORDS, pages == 0 ? 0 : static_cast<uint32_t>(pages - 1) << 16 | last_words, words);

    Words name_payload;
    // Entries and index are memory copies, so the image has the struct layout of the engine that
    // wrote it.
    name_payload.raw(names.entries, static_cast<size_t>(names.count) * sizeof(NameEntry));
    name_payload.raw(names.index, static_cast<size_t>(names.count) * sizeof(NameIndexPair));
    name_payload.u32(static_cast<uint32_t>(names.pool_used));
    name_payload.raw(names.pool, static_cast<size_t>(names.pool_used));
    section(stream, IMAGE_NAMES, static_cast<uint32_t>(names.count), name_payload);

    std::vector<uint32_t> global_ids;
    // last is an index, not a count, hence the <=. The mask keeps just the name bits of the slot's
    // word.
    for (int32_t i = 0; i <= globals.last; i++)
        global_ids.push_back(globals.slots[i].name & VAR_NAME_MASK);
    list_section(stream, IMAGE_GLOBALS, global_ids);

    Relocations r;
    for (int32_t i = 0; i < cells; i++) {
        ValueHandle h = static_cast<uint32_t>(i / 256) << 8 | static_cast<uint32_t>(i % 256);
        const uint8_t* cell = cell_ptr(h);
        // Free cells stay in the cell bytes so that later cells keep their positions, but what
        // they still contain must not be listed for relocation.
        if (cell[0] != FREE_CELL_BYTE && !list_cell(make_handle(cell[0] & 15, h), cell, r)) {
            std::fprintf(stderr, "an Operation (opcode %d) does not fit its layout\n", operation_opcode(cell));
            free_handle_list(&code);
            return {};
        }
    }
    position_section(stream, IMAGE_REMAP_CELL_NAMES, r.cell_names);
    position_section(stream, IMAGE_CELL_REFS_IN_CELLS, r.cell_refs_in_cells);
    position_section(stream, IMAGE_STORAGE_REFS_IN_CELLS, r.storage_refs_in_cells);
    position_section(stream, IMAGE_REMAP_WORD_NAMES, r.word_names);
    position_section(stream, IMAGE_CELL_REFS_IN_WORDS, r.cell_refs_in_words);
    position_section(stream, IMAGE_STORAGE_REFS_IN_WORDS, r.storage_refs_in_words);
    // Not a position_section: the handles must keep their order and any repeats. They are copied
    // into a vector before the list is freed.
    list_section(stream, IMAGE_CODE, std::vector<uint32_t>(code.items, code.items + code.count));
    free_handle_list(&code);
    stream.u32(IMAGE_END);
    stream.u32(0);
    return image_of_stream(stream, compressed);
}

// Cell 0 is the Integer 1; cell i links to cell i - 1, an Array through storage of its own,
// word i of the pages (storage handle 0 stays unused, as in a run).
std::vector<uint8_t> write_nested_image(NestedChain kind, int32_t depth)
{
    // A chain of text calls goes through these in turn: cell 1 takes the first, cell 5 the last
    // and cell 6 the first again.
    constexpr Opcode TEXT_CALL_OPCODES[] = {OP_STRING, OP_DECODE_URI, OP_DECODE_URI_COMPONENT, OP_ENCODE_URI,
                                            OP_ENCODE_URI_COMPONENT};
    constexpr uint8_t MODULE_0_NO_STOP = 0x80;
    // The block goes above the low 8 bits and the slot into them: cell 300 is slot 44 of block 1.
    auto handle = [](int type, int32_t i) { return make_handle(type, static_cast<uint32_t>(i / 256) << 8 | (i % 256)); };
    // depth counts the Integer in cell 0, so it must be at least 1.
    std::vector<uint8_t> cells(16 * static_cast<size_t>(depth), 0);
    std::vector<uint32_t> words(kind == NestedChain::ARRAYS ? depth : 0, 0);
    Relocations r;
    cells[0] = static_cast<uint8_t>(REF_PERMANENT << 4 | TYPE_INTEGER);
    store_i32(&cells[4], 1);
    // The type of the cell last built. A handle carries its target's type, so cell 1 must refer to
    // an Integer and later cells to an Operation or Array.
    int below_type = TYPE_INTEGER;
    for (int32_t i = 1; i < depth; i++) {
        uint8_t* cell = &cells[16 * static_cast<size_t>(i)];
        // Must be made before below_type changes to this cell's own type.
        ValueHandle below = handle(below_type, i - 1);
        if (kind != NestedChain::ARRAYS) {
            below_type = TYPE_OPERATION;
            set_operation_module_byte(cell, MODULE_0_NO_STOP);
            set_operation_count_byte(cell, 1);
            set_operation_opcode(cell, kind == NestedChain::NEGATIONS
                                           ? OP_NOT
                                           : TEXT_CALL_OPCODES[(i - 1) % std::size(TEXT_CALL_OPCODES)]);
            set_operation_first(cell, below);
            // The operand just set is at byte 4 of the cell, so for cell 1 the listed position is
            // (16 + 4) / 4 = 5.
            r.cell_refs_in_cells.push_back(cell_position(handle(below_type, i), 4));
        } else {
            below_type = TYPE_ARRAY;
            // Serves as the storage handle and as the word's position, since both put the page
            // above the low 10 bits.
            uint32_t storage = word_position(0, i);
            set_array_items(cell, storage);
            set_array_count(cell, 1);
            set_array_capacity(cell, 1);
            // The one item of this Array is the cell below, so each link needs two relocations:
            // the cell's reference to its storage and the storage's reference to the cell.
            words[i] = below;
            r.storage_refs_in_cells.push_back(cell_position(handle(below_type, i), 4));
            r.cell_refs_in_words.push_back(storage);
        }
        cell[0] = static_cast<uint8_t>(REF_PERMANENT << 4 | below_type);
    }
    Words stream, cell_bytes;
    cell_bytes.raw(cells.data(), cells.size());
    section(stream, IMAGE_CELLS, unit_count(depth, 256), cell_bytes);
    if (!words.empty()) {
        Words pages;
        for (uint32_t w : words)
            pages.u32(w);
        // Rounds up: 1500 words make 2 pages, with used counts of 1024 and 476 written after the
        // words.
        auto page_count = static_cast<int32_t>((words.size() + 1023) / 1024);
        for (int32_t p = 0; p < page_count; p++)
            pages.u32(p + 1 < page_count ? 1024 : static_cast<uint32_t>(words.size() - 1024 * size_t(p)));
        section(stream, IMAGE_FREE_WORDS, unit_count(static_cast<int32_t>(words.size()), 1024), pages);
        list_section(stream, IMAGE_STORAGE_REFS_IN_CELLS, r.storage_refs_in_cells);
        list_section(stream, IMAGE_CELL_REFS_IN_WORDS, r.cell_refs_in_words);
    }
    // For a chain of Arrays this list is empty and the section has count 0, as their links run
    // through storage.
    list_section(stream, IMAGE_CELL_REFS_IN_CELLS, r.cell_refs_in_cells);
    // The code is the outermost cell alone, from which the whole chain is reached; at depth 1 that
    // is the Integer itself.
    list_section(stream, IMAGE_CODE, {handle(below_type, depth - 1)});
    stream.u32(IMAGE_END);
    stream.u32(0);
    return image_of_stream(stream, false);
}
