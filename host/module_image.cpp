// The compiled module image reader. Every count, position, handle and length is checked
// against the image's own blocks, pages and names before the image is placed, so a
// malformed file is refused instead of writing outside what it brought.
#include "host/module_image.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/errors.h"
#include "engine/name_table.h"
#include "engine/raw_memory.h"
#include "engine/storage_areas.h"
#include "engine/value_cells.h"
#include "host/module_table.h"
#include "engine/operation_layouts.h"

namespace {

uint8_t* expansion_buffer = nullptr;  // kept for the whole run, reused by every image
int64_t expansion_capacity = 0;

[[noreturn]] void refuse_image()
{
    raise_parse_error(1165, "ファイルオープン不正 '%s'", module_path(loading_module));
}

struct Section {
    uint32_t tag;
    uint32_t count;
    const uint8_t* payload;
};

struct HeapArea {
    uint8_t* bytes = nullptr;
    ~HeapArea() { std::free(bytes); }
    uint8_t* release()
    {
        uint8_t* b = bytes;
        bytes = nullptr;
        return b;
    }
};

// What the image brings, with the bases it will be placed at.
struct ImagePlan {
    int32_t cell_base;  // B
    int32_t page_base;  // P
    int32_t cells = 0;
    int32_t cell_blocks = 0;
    HeapArea cell_area;
    int32_t words = 0;
    int32_t pages = 0;
    HeapArea page_area;
    std::vector<uint32_t> used_words;
    bool names_replace = false;
    std::vector<NameEntry> replacing_entries;  // the image's own table, installed when placed
    std::vector<NameIndexPair> replacing_index;
    const char* replacing_pool = nullptr;
    int32_t replacing_pool_length = 0;
    std::vector<uint32_t> remap;  // image id → running id, when names are merged
    int32_t name_count = 0;       // ids valid once the image is placed
};

// Bytes [offset, offset + n) of the image's page area, or null when outside it.
uint8_t* page_bytes(ImagePlan& plan, uint32_t storage, int64_t n)
{
    if (storage_class(storage) != 0 || n < 0)
        return nullptr;
    int32_t page = static_cast<int32_t>((storage >> 10) & 1023);
    if (page < plan.page_base || page >= plan.page_base + plan.pages)
        return nullptr;
    int64_t offset = (static_cast<int64_t>(page - plan.page_base) * 1024 + (storage & 1023)) * 4;
    if (offset + n > static_cast<int64_t>(plan.pages) * 4096)
        return nullptr;
    return plan.page_area.bytes + offset;
}

uint8_t* image_cell(ImagePlan& plan, ValueHandle h)
{
    if ((h & 0x00F00000) != 0)
        return nullptr;
    int32_t block = static_cast<int32_t>((h >> 8) & 0xFFF);
    if (block < plan.cell_base || block >= plan.cell_base + plan.cell_blocks)
        return nullptr;
    int64_t index = static_cast<int64_t>(block - plan.cell_base) * 256 + (h & 0xFF);
    if (index >= plan.cells)
        return nullptr;
    return plan.cell_area.bytes + index * 16;
}

// A handle that code or data of the image holds: a name, an index key, a live cell of the
// image with the handle's own type, or an error record in its pages.
bool handle_is_valid(ImagePlan& plan, ValueHandle h)
{
    int type = value_type(h);
    switch (type) {
    case TYPE_NAME:
        return static_cast<int32_t>(h & 0xFFFFFF) < plan.name_count || (h & 0xFFFFFF) <= VALUE_NAN;
    case TYPE_INDEX_KEY:
        return true;
    case TYPE_ERROR: {
        const uint8_t* record = page_bytes(plan, h & 0xFFFFFF, 6);
        if (!record || (record[0] & 15) != TYPE_ERROR)
            return false;
        int64_t size = 6 + load_u16(record + 4) + 2 + load_u16(record + 2) + 1;
        return page_bytes(plan, h & 0xFFFFFF, size) != nullptr;
    }
    case TYPE_SQL:
    case TYPE_CONNECTION:
    case TYPE_REGEXP:
    case 4:
        return false;  // run-time objects cannot come from a file
    default: {
        const uint8_t* cell = image_cell(plan, h);
        return cell && cell[0] != FREE_CELL_BYTE && (cell[0] & 15) == type;
    }
    }
}

bool name_is_valid(ImagePlan& plan, uint32_t word)
{
    return value_type(word) == TYPE_NAME && static_cast<int32_t>(word & 0xFFFFFF) < plan.name_count;
}

bool handles_are_valid(ImagePlan& plan, uint32_t storage, int64_t n, int stride)
{
    const uint8_t* list = page_bytes(plan, storage, n * stride);
    if (!list)
        return false;
    for (int64_t i = 0; i < n; i++) {
        if (stride == 8) {
            uint32_t key = load_u32(list + 8 * i);
            bool key_ok = value_type(key) == TYPE_INDEX_KEY || name_is_valid(plan, key);
            if (!key_ok || !handle_is_valid(plan, load_u32(list + 8 * i + 4)))
                return false;
        } else if (!handle_is_valid(plan, load_u32(list + 4 * i))) {
            return false;
        }
    }
    return true;
}

// Checks the words of an Operation: its lists lie in the image's pages with the sizes their
// counts give, its handles and names are the image's own; raw integers need no check.
class OperationCheck final : public OperationWalker {
public:
    explicit OperationCheck(ImagePlan& plan) : plan_(plan) {}
    const uint8_t* list_words(StorageHandle list, int64_t n) override { return page_bytes(plan_, list, 4 * n); }
    bool visit_word(const OperationWord& word) override
    {
        switch (word.kind) {
        case WordKind::VALUE: return handle_is_valid(plan_, word.value);
        case WordKind::NAME: return name_is_valid(plan_, word.value);
        default: return true;
        }
    }

private:
    ImagePlan& plan_;
};

// Checks one cell of the image after relocation; every handle it holds must be valid.
bool cell_is_valid(ImagePlan& plan, const uint8_t* cell)
{
    if (cell[0] == FREE_CELL_BYTE)
        return true;
    switch (cell[0] & 15) {
    case TYPE_INTEGER:
    case TYPE_DATE:
    case TYPE_DOUBLE:
        return true;
    case TYPE_STRING: {
        int32_t capacity = load_i32(cell + 8), length = load_i32(cell + 12);
        return length >= 0 && capacity >= length && page_bytes(plan, load_u32(cell + 4), int64_t{length} + 1);
    }
    case TYPE_ARRAY:
    case TYPE_KEYED: {
        int32_t count = load_i32(cell + 8), capacity = load_i32(cell + 12);
        int stride = (cell[0] & 15) == TYPE_ARRAY ? 4 : 8;
        return count >= 0 && capacity >= count && page_bytes(plan, load_u32(cell + 4), int64_t{capacity} * stride) &&
               handles_are_valid(plan, load_u32(cell + 4), count, stride);
    }
    case TYPE_OBJECT: {
        uint16_t count = load_u16(cell + 4), capacity = load_u16(cell + 6);
        return capacity >= count && page_bytes(plan, load_u32(cell + 8), int64_t{capacity} * 8) &&
               handles_are_valid(plan, load_u32(cell + 8), count, 8);
    }
    case TYPE_OPERATION: {
        OperationCheck check{plan};
        return walk_operation(cell, check);
    }
    case TYPE_FUNCTION: {
        ValueHandle body = load_u32(cell + 4);
        if (value_type(body) != TYPE_OPERATION || !handle_is_valid(plan, body))
            return false;
        int32_t entries = cell[2] + cell[3];
        uint32_t list = load_u32(cell + 8);
        if (list == 0)
            return entries == 0;
        return handles_are_valid(plan, list, entries, 4);
    }
    default:
        return false;
    }
}

// Reads the sections, checking that each lies inside the stream and that the ones a later
// section relies on came first.
std::vector<Section> read_sections(const uint8_t* stream, int32_t u)
{
    std::vector<Section> sections;
    bool seen_cells = false, seen_words = false, seen_names = false;
    int64_t offset = 0;
    while (offset + 8 <= u) {
        Section s{load_u32(stream + offset), load_u32(stream + offset + 4), stream + offset + 8};
        if (s.tag == IMAGE_END)
            break;
        int64_t bytes;
        switch (s.tag) {
        case IMAGE_CELLS: {
            uint32_t full = s.count >> 16, low = s.count & 0xFFFF;
            if (seen_cells || low > 256 || (full > 0 && low == 0))
                refuse_image();
            bytes = (int64_t{full} * 256 + low) * 16;
            seen_cells = true;
            break;
        }
        case IMAGE_FREE_WORDS: {
            uint32_t full = s.count >> 16, low = s.count & 0xFFFF;
            if (seen_words || low > 1024)
                refuse_image();
            bytes = (int64_t{full} * 1024 + low) * 4 + (int64_t{full} + (low ? 1 : 0)) * 4;
            seen_words = true;
            break;
        }
        case IMAGE_NAMES: {
            if (seen_names)
                refuse_image();
            int64_t head = int64_t{s.count} * 20;
            if (offset + 8 + head + 4 > u)
                refuse_image();
            bytes = head + 4 + load_u32(s.payload + head);
            seen_names = true;
            break;
        }
        default:
            bytes = int64_t{s.count} * 4;
            break;
        }
        bool needs_cells = s.tag == IMAGE_REMAP_CELL_NAMES || s.tag == IMAGE_CELL_REFS_IN_CELLS ||
                           s.tag == IMAGE_STORAGE_REFS_IN_CELLS || s.tag == IMAGE_CODE;
        bool needs_words = s.tag == IMAGE_STORAGE_REFS_IN_CELLS || s.tag == IMAGE_REMAP_WORD_NAMES ||
                           s.tag == IMAGE_CELL_REFS_IN_WORDS || s.tag == IMAGE_STORAGE_REFS_IN_WORDS;
        bool needs_names = s.tag == IMAGE_GLOBALS || s.tag == IMAGE_REMAP_CELL_NAMES || s.tag == IMAGE_REMAP_WORD_NAMES;
        if ((needs_cells && !seen_cells) || (needs_words && !seen_words) || (needs_names && !seen_names && s.count > 0))
            refuse_image();
        if (offset + 8 + bytes > u)
            refuse_image();
        sections.push_back(s);
        offset += 8 + bytes;
    }
    return sections;
}

void read_names(ImagePlan& plan, const Section& s)
{
    int32_t n = static_cast<int32_t>(s.count);
    const uint8_t* entries = s.payload;
    const uint8_t* index = s.payload + int64_t{n} * 12;
    uint32_t m = load_u32(s.payload + int64_t{n} * 20);
    const char* pool = reinterpret_cast<const char*>(s.payload + int64_t{n} * 20 + 4);
    std::vector<NameEntry> table(n);
    std::vector<int32_t> lengths(n);
    for (int32_t i = 0; i < n; i++) {
        std::memcpy(&table[i], entries + 12 * i, 12);
        uint32_t offset = table[i].offset;
        if (offset >= m)
            refuse_image();
        const void* end = std::memchr(pool + offset, 0, m - offset);
        if (!end)
            refuse_image();
        lengths[i] = static_cast<int32_t>(static_cast<const char*>(end) - (pool + offset));
        if ((lengths[i] & 0xFF) != table[i].length)
            refuse_image();
    }
    plan.names_replace = names.count == PREDEFINED_NAME_COUNT && n >= PREDEFINED_NAME_COUNT;
    for (int32_t i = 0; plan.names_replace && i < PREDEFINED_NAME_COUNT; i++)
        if (std::strcmp(pool + table[i].offset, PREDEFINED_NAMES[i]) != 0)
            plan.names_replace = false;
    if (plan.names_replace) {
        // The index must be the table's own: every id once, keys of the texts, in key order.
        std::vector<NameIndexPair> pairs(n);
        std::vector<bool> seen(n, false);
        for (int32_t i = 0; i < n; i++) {
            std::memcpy(&pairs[i], index + 8 * i, 8);
            uint32_t id = pairs[i].id;
            if (id >= static_cast<uint32_t>(n) || seen[id] || (i > 0 && pairs[i - 1].key > pairs[i].key))
                refuse_image();
            seen[id] = true;
            const char* text = pool + table[id].offset;
            if (pairs[i].key != name_key(lengths[id], name_hash24(text, lengths[id])) || table[id].key != pairs[i].key)
                refuse_image();
        }
        plan.replacing_entries = std::move(table);
        plan.replacing_index = std::move(pairs);
        plan.replacing_pool = pool;
        plan.replacing_pool_length = static_cast<int32_t>(m);
        plan.name_count = n;
        return;
    }
    plan.remap.resize(n);
    for (int32_t i = 0; i < n; i++) {
        const char* text = pool + table[i].offset;
        plan.remap[i] = intern_name(text, lengths[i], name_hash24(text, lengths[i])) & 0x0FFFFFFF;
    }
    plan.name_count = names.count;
}

// The word a cell or word position names in the image's copied areas, or null.
uint8_t* position_word(ImagePlan& plan, uint32_t position, bool in_cells)
{
    if (in_cells) {
        uint32_t block = position >> 16, word = position & 0xFFFF;
        int64_t byte = int64_t{block} * 4096 + int64_t{word} * 4;
        if (word >= 1024 || byte + 4 > int64_t{plan.cells} * 16)
            return nullptr;
        return plan.cell_area.bytes + byte;
    }
    uint32_t page = (position >> 10) & 0x3FF, word = position & 0x3FF;
    int64_t index = int64_t{page} * 1024 + word;
    if ((position >> 20) != 0 || index >= plan.words)
        return nullptr;
    return plan.page_area.bytes + index * 4;
}

void apply_positions(ImagePlan& plan, const Section& s)
{
    bool in_cells = s.tag == IMAGE_REMAP_CELL_NAMES || s.tag == IMAGE_CELL_REFS_IN_CELLS ||
                    s.tag == IMAGE_STORAGE_REFS_IN_CELLS;
    for (uint32_t i = 0; i < s.count; i++) {
        uint8_t* word = position_word(plan, load_u32(s.payload + 4 * i), in_cells);
        if (!word)
            refuse_image();
        uint32_t value = load_u32(word);
        switch (s.tag) {
        case IMAGE_REMAP_CELL_NAMES:
        case IMAGE_REMAP_WORD_NAMES:
            if ((value & 0x0FFFFFFF) >= static_cast<uint32_t>(plan.remap.empty() ? plan.name_count : plan.remap.size()))
                refuse_image();
            if (!plan.remap.empty())
                store_u32(word, plan.remap[value & 0x0FFFFFFF]);
            break;
        case IMAGE_CELL_REFS_IN_CELLS:
        case IMAGE_CELL_REFS_IN_WORDS:
            if (plan.cell_base > 0)
                store_u32(word, value + (static_cast<uint32_t>(plan.cell_base) << 8));
            break;
        default:
            if (plan.page_base > 0)
                store_u32(word, value + (static_cast<uint32_t>(plan.page_base) << 10));
            break;
        }
    }
}

const uint8_t* section_stream(const uint8_t* image, size_t length, int32_t* u)
{
    if (length < 8)
        refuse_image();
    *u = load_i32(image);
    int32_t s = load_i32(image + 4);
    if (*u <= 0)
        return nullptr;
    if (s < 0 || static_cast<uint64_t>(s) + 8 > length)
        refuse_image();
    if (s == *u)
        return image + 8;
    int64_t needed = int64_t{*u} + 512;
    if (expansion_capacity < needed) {
        auto* grown = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(needed)));
        if (!grown)
            raise_eval_error(1400, "メモリ領域を取得できません");
        std::free(expansion_buffer);
        expansion_buffer = grown;
        expansion_capacity = needed;
    }
    if (expand_module_image(image + 8, s, expansion_buffer, *u) != *u)
        refuse_image();
    return expansion_buffer;
}

}  // namespace

void set_image_bases()
{
    if (cell_blocks.current >= 0)
        cell_blocks.first_new = cell_blocks.current + 1;
    if (free_pages.last_page >= 0)
        free_pages.search_start = free_pages.last_page + 1;
}

int32_t expand_module_image(const uint8_t* coded, int32_t s, uint8_t* out, int32_t capacity)
{
    if (s < 6)
        return -1;
    uint8_t run = coded[0], pair = coded[1], triple = coded[2], quad = coded[3];
    int d = coded[4], l = coded[5];
    if (d > l || 6 + 2 * l + d > s)
        return -1;
    const uint8_t* codes = coded + 6;
    const uint8_t* values = codes + l;
    const uint8_t* runs = values + l;
    int32_t written = 0;
    auto put = [&](uint8_t b, int32_t n) {
        if (n > capacity - written)
            return false;
        std::memset(out + written, b, static_cast<size_t>(n));
        written += n;
        return true;
    };
    for (int32_t i = 6 + 2 * l + d; i < s; i++) {
        uint8_t b = coded[i];
        bool has_next = i + 1 < s;
        bool ok;
        if (b == 0) {
            ok = put(0, 1);
        } else if (b == pair || b == triple || b == quad) {
            int zeros = b == pair ? 2 : b == triple ? 3 : 4;
            if (has_next && coded[i + 1] == b) {
                ok = put(b, 1);
                i++;
            } else {
                ok = put(0, zeros);
            }
        } else if (b == run) {
            if (!has_next)
                return -1;
            uint8_t n = coded[++i];
            ok = n == 0 ? put(b, 1) : put(0, n);
        } else {
            int k = 0;
            while (k < l && codes[k] != b)
                k++;
            if (k == l) {
                ok = put(b, 1);
            } else {
                int n;
                if (k < d) {
                    n = runs[k];
                } else {
                    if (!has_next)
                        return -1;
                    n = coded[++i];
                }
                if (n == 254 && k >= d)
                    ok = put(b, 1);
                else if (n <= 4)
                    ok = put(values[k], 1) && put(0, n);
                else
                    ok = put(0, n - 3) && put(values[k], 1);
            }
        }
        if (!ok)
            return -1;
    }
    return written;
}

void load_module_image(const uint8_t* image, size_t length, HandleList* code, std::vector<uint32_t>* globals)
{
    int32_t u;
    const uint8_t* stream = section_stream(image, length, &u);
    if (!stream)
        return;
    std::vector<Section> sections = read_sections(stream, u);

    ImagePlan plan;
    plan.cell_base = cell_blocks.first_new;
    plan.page_base = free_pages.search_start;
    plan.name_count = names.count;
    for (const Section& s : sections) {
        if (s.tag == IMAGE_CELLS) {
            plan.cells = static_cast<int32_t>((s.count >> 16) * 256 + (s.count & 0xFFFF));
            plan.cell_blocks = static_cast<int32_t>((s.count >> 16) + ((s.count & 0xFFFF) ? 1 : 0));
            if (plan.cell_base + plan.cell_blocks >= CELL_BLOCK_LIMIT - 1)
                raise_eval_error(1435, "Buffer Overflow(Area DW16)");
            plan.cell_area.bytes = static_cast<uint8_t*>(std::calloc(plan.cell_blocks ? plan.cell_blocks : 1, 4096));
            if (!plan.cell_area.bytes)
                raise_eval_error(1400, "メモリ領域を取得できません");
            std::memcpy(plan.cell_area.bytes, s.payload, static_cast<size_t>(plan.cells) * 16);
        } else if (s.tag == IMAGE_FREE_WORDS) {
            plan.words = static_cast<int32_t>((s.count >> 16) * 1024 + (s.count & 0xFFFF));
            plan.pages = static_cast<int32_t>((s.count >> 16) + ((s.count & 0xFFFF) ? 1 : 0));
            if (plan.page_base + plan.pages >= FREE_PAGE_LIMIT - 1)
                raise_eval_error(1435, "Buffer Overflow(Area Free)");
            plan.page_area.bytes = static_cast<uint8_t*>(std::calloc(plan.pages ? plan.pages : 1, 4096));
            if (!plan.page_area.bytes)
                raise_eval_error(1400, "メモリ領域を取得できません");
            std::memcpy(plan.page_area.bytes, s.payload, static_cast<size_t>(plan.words) * 4);
            const uint8_t* used = s.payload + int64_t{plan.words} * 4;
            for (int32_t i = 0; i < plan.pages; i++) {
                uint32_t n = load_u32(used + 4 * i);
                if (n > 1024)
                    refuse_image();
                plan.used_words.push_back(n);
            }
        }
    }
    // Names first: the remap and the count of valid ids come from them. A merged image's
    // names are interned now, which is harmless if the image is refused later.
    for (const Section& s : sections)
        if (s.tag == IMAGE_NAMES)
            read_names(plan, s);
    for (const Section& s : sections)
        if (s.tag >= IMAGE_REMAP_CELL_NAMES && s.tag <= IMAGE_STORAGE_REFS_IN_WORDS)
            apply_positions(plan, s);
    for (int32_t i = 0; i < plan.cells; i++) {
        uint8_t* cell = plan.cell_area.bytes + int64_t{i} * 16;
        int type = cell[0] & 15;
        if (cell[0] != FREE_CELL_BYTE && (type == TYPE_OPERATION || type == TYPE_FUNCTION))
            cell[1] = static_cast<uint8_t>((cell[1] & 0x80) | (loading_module & 0x7F));
    }
    for (int32_t i = 0; i < plan.cells; i++)
        if (!cell_is_valid(plan, plan.cell_area.bytes + int64_t{i} * 16))
            refuse_image();
    std::vector<uint32_t> image_globals, image_code;
    for (const Section& s : sections) {
        if (s.tag == IMAGE_GLOBALS) {
            for (uint32_t i = 0; i < s.count; i++) {
                uint32_t id = load_u32(s.payload + 4 * i) & 0x0FFFFFFF;
                if (!plan.remap.empty())
                    id = id < plan.remap.size() ? plan.remap[id] : 0xFFFFFFFF;
                if (id >= static_cast<uint32_t>(plan.name_count))
                    refuse_image();
                image_globals.push_back(id);
            }
        } else if (s.tag == IMAGE_CODE) {
            for (uint32_t i = 0; i < s.count; i++) {
                uint32_t h = load_u32(s.payload + 4 * i);
                if (plan.cell_base > 0)
                    h += static_cast<uint32_t>(plan.cell_base) << 8;
                if (!handle_is_valid(plan, h))
                    refuse_image();
                image_code.push_back(h);
            }
        }
    }
    // Checked whole: place it.
    if (plan.names_replace)
        replace_name_table(plan.replacing_entries.data(), plan.replacing_index.data(),
                           static_cast<int32_t>(plan.replacing_entries.size()), plan.replacing_pool,
                           plan.replacing_pool_length);
    if (plan.cell_blocks > 0)
        place_cell_blocks(plan.cell_base, plan.cell_blocks, plan.cell_area.release(),
                          plan.cells - (plan.cell_blocks - 1) * 256);
    if (plan.pages > 0)
        place_free_pages(plan.page_base, plan.pages, plan.page_area.release(), plan.used_words.data());
    globals->insert(globals->end(), image_globals.begin(), image_globals.end());
    reserve_value_list(code, static_cast<int32_t>(image_code.size()));
    for (uint32_t h : image_code)
        code->items[code->count++] = h;
}
