// The compiled module image reader. Every count, position, handle and length is checked
// against the image's own blocks, pages and names before the image is placed, so a
// malformed file is refused instead of writing outside what it brought; its code and data
// must form no cycle and nest no deeper than the bound, and its cells become permanent when
// placed.
#include "host/module_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"
#include "engine/values/opcodes.h"
#include "engine/values/raw_memory.h"
#include "engine/values/storage_areas.h"
#include "engine/values/value_cells.h"
#include "host/module_table.h"
#include "engine/values/operation_layouts.h"

namespace {

uint8_t* expansion_buffer = nullptr;  // kept for the whole run, reused by every image
int64_t expansion_capacity = 0;


// Why an image is refused: ERR_FILE_OPEN_FAILED when it is malformed, an area's overflow row
// when it holds more blocks or pages than that area has.
struct ImageFault {
    ErrorId error;
};

[[noreturn]] void refuse_image() { throw ImageFault{ERR_FILE_OPEN_FAILED}; }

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

// Page words that a cell or a list takes. A reading names how its words are read: the same
// words read the same way may be shared (code lists, texts, error records); nullptr marks
// the storage of a container, which grows in place and so is shared with nothing.
struct Region {
    int64_t start;  // word index in the image's page area
    int64_t words;
    const void* reading;
};
constexpr char TEXT_READING = 't';
constexpr char ERROR_READING = 'e';
constexpr int32_t NO_NODE = -1;

// What the image brings, with the bases it will be placed at.
struct ImagePlan {
    int32_t cell_base = 0;  // B
    int32_t page_base = 0;  // P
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
    std::vector<uint32_t> globals;  // running ids
    std::vector<uint32_t> code;
    // The graph of the image: cell i is node i, region r node cells + r; an edge runs from
    // a cell or a list to each cell or list it names.
    std::vector<int32_t> word_owner;  // the region of each page word, -1 for none
    std::vector<Region> regions;
    std::vector<std::pair<int32_t, int32_t>> edges;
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

int32_t cell_node(const ImagePlan& plan, ValueHandle h)
{
    return (((h >> 8) & 0xFFF) - plan.cell_base) * 256 + static_cast<int32_t>(h & 0xFF);
}

struct Claim {
    bool ok;
    bool first;    // the words were not taken before: read them
    int32_t node;  // NO_NODE for no words
};

// Takes the words of n bytes at storage for one reading; the words must lie in the image's
// pages and belong to no other region, unless it is this one, read the same way.
Claim claim_words(ImagePlan& plan, StorageHandle storage, int64_t n, const void* reading)
{
    if (!page_bytes(plan, storage, n))
        return {false, false, NO_NODE};
    int64_t words = (n + 3) / 4;
    if (words == 0)
        return {true, true, NO_NODE};
    int64_t start = int64_t{((storage >> 10) & 1023) - plan.page_base} * 1024 + (storage & 1023);
    int32_t owner = plan.word_owner[start];
    if (owner >= 0) {
        const Region& r = plan.regions[owner];
        bool same = reading && r.start == start && r.words == words && r.reading == reading;
        return {same, false, plan.cells + owner};
    }
    auto id = static_cast<int32_t>(plan.regions.size());
    for (int64_t i = start; i < start + words; i++) {
        if (plan.word_owner[i] >= 0)
            return {false, false, NO_NODE};
        plan.word_owner[i] = id;
    }
    plan.regions.push_back({start, words, reading});
    return {true, true, plan.cells + id};
}

// Records that node from names the value h, when h is one of the image's cells.
void add_edge(ImagePlan& plan, int32_t from, ValueHandle h)
{
    int type = value_type(h);
    if (from != NO_NODE && !is_immediate_type(type) && !is_record_type(type))
        plan.edges.emplace_back(from, cell_node(plan, h));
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
        const uint8_t* record = page_bytes(plan, h & 0xFFFFFF, ERROR_CODE_TEXT_AT);
        if (!record || (record[0] & 15) != TYPE_ERROR)
            return false;
        int64_t size = error_record_bytes(error_code_length(record), error_message_length(record));
        return claim_words(plan, h & 0xFFFFFF, size, &ERROR_READING).ok;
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

// The storage of a container cell: capacity items of stride bytes, taken by it alone, of
// which the first count hold the elements (stride 4) or MemberPairs (stride 8).
bool container_is_valid(ImagePlan& plan, int32_t node, uint32_t storage, int64_t count, int64_t capacity, int stride)
{
    Claim claim = claim_words(plan, storage, capacity * stride, nullptr);
    if (!claim.ok)
        return false;
    if (claim.node != NO_NODE)  // storage of no words is no region
        plan.edges.emplace_back(node, claim.node);
    const uint8_t* list = page_bytes(plan, storage, count * stride);
    for (int64_t i = 0; i < count; i++) {
        uint32_t value = load_u32(list + stride * i + stride - 4);
        if (stride == 8) {
            uint32_t key = load_u32(list + 8 * i);
            if (value_type(key) != TYPE_INDEX_KEY && !name_is_valid(plan, key))
                return false;
        }
        if (!handle_is_valid(plan, value))
            return false;
        add_edge(plan, claim.node, value);
    }
    return true;
}

// A function's name list: each parameter a name or an `=` Operation {name, default value},
// then the hoisted locals' names. The list is the function's alone.
bool function_names_are_valid(ImagePlan& plan, int32_t node, const uint8_t* cell)
{
    int32_t parameters = function_parameter_count(cell), entries = function_parameter_count(cell) + function_local_count(cell);
    uint32_t storage = function_names(cell);
    if (storage == 0)
        return entries == 0;
    Claim claim = claim_words(plan, storage, int64_t{entries} * 4, nullptr);
    if (!claim.ok)
        return false;
    if (claim.node != NO_NODE)  // storage of no words is no region
        plan.edges.emplace_back(node, claim.node);
    const uint8_t* list = page_bytes(plan, storage, int64_t{entries} * 4);
    for (int32_t i = 0; i < entries; i++) {
        uint32_t entry = load_u32(list + 4 * i);
        if (i < parameters && value_type(entry) == TYPE_OPERATION && handle_is_valid(plan, entry)) {
            const uint8_t* assign = image_cell(plan, entry);
            if (operation_opcode(assign) != OP_ASSIGN || operation_count_byte(assign) != 2 || !name_is_valid(plan, operation_first(assign)))
                return false;
            add_edge(plan, claim.node, entry);
        } else if (!name_is_valid(plan, entry)) {
            return false;
        }
    }
    return true;
}

// Checks the words of an Operation: its lists lie in the image's pages with the sizes their
// counts give, its handles and names are the image's own; raw integers need no check.
// Each list is taken as a region of its own and read once, however many Operations share it.
class OperationCheck final : public OperationWalker {
public:
    OperationCheck(ImagePlan& plan, int32_t node) : plan_(plan), node_(node) {}
    const uint8_t* list_words(StorageHandle list, int64_t n) override { return page_bytes(plan_, list, 4 * n); }
    bool visit_word(const OperationWord& word) override
    {
        int32_t from = word.in_cell ? node_ : list_node(word.storage);
        switch (word.kind) {
        case WordKind::VALUE:
            if (!handle_is_valid(plan_, word.value))
                return false;
            add_edge(plan_, from, word.value);
            return true;
        case WordKind::NAME: return name_is_valid(plan_, word.value);
        case WordKind::LIST: holder_ = from; return true;
        case WordKind::RAW: return true;
        }
        return false;
    }
    ListEntry enter_list(StorageHandle list, int64_t n, const void* reading) override
    {
        Claim claim = claim_words(plan_, list, 4 * n, reading);
        if (!claim.ok)
            return ListEntry::REFUSE;
        if (claim.node != NO_NODE)
            plan_.edges.emplace_back(holder_, claim.node);
        return claim.first ? ListEntry::WALK : ListEntry::SKIP;
    }

private:
    // The node of a list being walked, which enter_list has taken.
    int32_t list_node(StorageHandle list) const
    {
        int64_t start = int64_t{((list >> 10) & 1023) - plan_.page_base} * 1024 + (list & 1023);
        return plan_.cells + plan_.word_owner[start];
    }

    ImagePlan& plan_;
    int32_t node_;
    int32_t holder_ = NO_NODE;
};

// Checks cell i of the image after relocation: every handle it holds must be valid, and its
// storage must be its own or shared only with the same reading.
bool cell_is_valid(ImagePlan& plan, int32_t i)
{
    const uint8_t* cell = plan.cell_area.bytes + int64_t{i} * 16;
    if (cell[0] == FREE_CELL_BYTE)
        return true;
    switch (cell[0] & 15) {
    case TYPE_INTEGER:
    case TYPE_DATE:
    case TYPE_DOUBLE:
        return true;
    case TYPE_STRING: {
        // The text ends with a zero byte inside its storage: readers of the text stop there.
        int32_t capacity = string_capacity(cell), length = string_length(cell);
        if (length < 0 || capacity < length || !claim_words(plan, string_storage(cell), int64_t{length} + 1, &TEXT_READING).ok)
            return false;
        return page_bytes(plan, string_storage(cell), int64_t{length} + 1)[length] == 0;
    }
    case TYPE_ARRAY:
    case TYPE_KEYED: {
        int32_t count = array_count(cell), capacity = array_capacity(cell);
        int stride = (cell[0] & 15) == TYPE_ARRAY ? 4 : 8;
        return count >= 0 && capacity >= count && container_is_valid(plan, i, array_items(cell), count, capacity, stride);
    }
    case TYPE_OBJECT: {
        uint16_t count = object_count(cell), capacity = object_capacity(cell);
        uint32_t class_name = object_class_name(cell);
        return capacity >= count && (class_name == 0 || name_is_valid(plan, class_name)) &&
               container_is_valid(plan, i, object_pairs(cell), count, capacity, 8);
    }
    case TYPE_OPERATION: {
        OperationCheck check{plan, i};
        return walk_operation(cell, check);
    }
    case TYPE_FUNCTION: {
        ValueHandle body = function_body(cell);
        if (value_type(body) != TYPE_OPERATION || !handle_is_valid(plan, body))
            return false;
        add_edge(plan, i, body);
        return function_names_are_valid(plan, i, cell);
    }
    default:
        return false;
    }
}

// The nesting depth of the image's code and data: the most cells on one path of edges, a
// list counting none; CYCLE when a cell or list reaches itself. An iterative depth-first
// walk over the edges in one array per node: linear in the image, whatever its depth.
constexpr int32_t CYCLE = -1;
int32_t nesting_depth(const ImagePlan& plan)
{
    auto nodes = static_cast<size_t>(plan.cells) + plan.regions.size();
    std::vector<int32_t> first(nodes + 1, 0);
    for (const auto& edge : plan.edges)
        first[edge.first + 1]++;
    for (size_t n = 0; n < nodes; n++)
        first[n + 1] += first[n];
    std::vector<int32_t> targets(plan.edges.size());
    std::vector<int32_t> fill(first.begin(), first.end() - 1);
    for (const auto& edge : plan.edges)
        targets[fill[edge.first]++] = edge.second;
    enum : uint8_t { UNSEEN, ON_PATH, DONE };
    std::vector<uint8_t> state(nodes, UNSEEN);
    std::vector<int32_t> depth(nodes, 0);  // of the nodes below, until the node is done
    std::vector<std::pair<int32_t, int32_t>> path;  // node, its next edge
    int32_t deepest = 0;
    for (size_t root = 0; root < nodes; root++) {
        if (state[root] != UNSEEN)
            continue;
        state[root] = ON_PATH;
        path.emplace_back(static_cast<int32_t>(root), first[root]);
        while (!path.empty()) {
            auto [node, next] = path.back();
            if (next == first[node + 1]) {
                state[node] = DONE;
                depth[node] += node < plan.cells ? 1 : 0;
                deepest = std::max(deepest, depth[node]);
                path.pop_back();
                if (!path.empty())
                    depth[path.back().first] = std::max(depth[path.back().first], depth[node]);
                continue;
            }
            path.back().second++;
            int32_t target = targets[next];
            if (state[target] == ON_PATH)
                return CYCLE;
            if (state[target] == DONE) {
                depth[node] = std::max(depth[node], depth[target]);
            } else {
                state[target] = ON_PATH;
                path.emplace_back(target, first[target]);
            }
        }
    }
    return deepest;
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
            raise_eval_error(ERR_NO_MEMORY);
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

namespace {

// Reads and checks the whole image into plan, relocated for its bases, without placing any
// of it; false when it holds nothing (U ≤ 0). Throws ImageFault. A merged image's names are
// interned here, which is harmless when the image is refused.
bool plan_image(const uint8_t* image, size_t length, ImagePlan& plan)
{
    int32_t u;
    const uint8_t* stream = section_stream(image, length, &u);
    if (!stream)
        return false;
    std::vector<Section> sections = read_sections(stream, u);

    plan.cell_base = cell_blocks.first_new;
    plan.page_base = free_pages.search_start;
    plan.name_count = names.count;
    for (const Section& s : sections) {
        if (s.tag == IMAGE_CELLS) {
            plan.cells = static_cast<int32_t>((s.count >> 16) * 256 + (s.count & 0xFFFF));
            plan.cell_blocks = static_cast<int32_t>((s.count >> 16) + ((s.count & 0xFFFF) ? 1 : 0));
            if (plan.cell_base + plan.cell_blocks >= CELL_BLOCK_LIMIT - 1)
                throw ImageFault{ERR_CELL_BLOCKS_OVERFLOW};
            plan.cell_area.bytes = static_cast<uint8_t*>(std::calloc(plan.cell_blocks ? plan.cell_blocks : 1, 4096));
            if (!plan.cell_area.bytes)
                raise_eval_error(ERR_NO_MEMORY);
            std::memcpy(plan.cell_area.bytes, s.payload, static_cast<size_t>(plan.cells) * 16);
        } else if (s.tag == IMAGE_FREE_WORDS) {
            plan.words = static_cast<int32_t>((s.count >> 16) * 1024 + (s.count & 0xFFFF));
            plan.pages = static_cast<int32_t>((s.count >> 16) + ((s.count & 0xFFFF) ? 1 : 0));
            if (plan.page_base + plan.pages >= FREE_PAGE_LIMIT - 1)
                throw ImageFault{ERR_FREE_AREA_OVERFLOW};
            plan.page_area.bytes = static_cast<uint8_t*>(std::calloc(plan.pages ? plan.pages : 1, 4096));
            if (!plan.page_area.bytes)
                raise_eval_error(ERR_NO_MEMORY);
            std::memcpy(plan.page_area.bytes, s.payload, static_cast<size_t>(plan.words) * 4);
            plan.word_owner.assign(static_cast<size_t>(plan.pages) * 1024, -1);
            const uint8_t* used = s.payload + int64_t{plan.words} * 4;
            for (int32_t i = 0; i < plan.pages; i++) {
                uint32_t n = load_u32(used + 4 * i);
                if (n > 1024)
                    refuse_image();
                plan.used_words.push_back(n);
            }
        }
    }
    // Names first: the remap and the count of valid ids come from them.
    for (const Section& s : sections)
        if (s.tag == IMAGE_NAMES)
            read_names(plan, s);
    for (const Section& s : sections)
        if (s.tag >= IMAGE_REMAP_CELL_NAMES && s.tag <= IMAGE_STORAGE_REFS_IN_WORDS)
            apply_positions(plan, s);
    for (int32_t i = 0; i < plan.cells; i++) {
        uint8_t* cell = plan.cell_area.bytes + int64_t{i} * 16;
        int type = cell[0] & 15;
        if (cell[0] != FREE_CELL_BYTE && type == TYPE_OPERATION)
            set_operation_module_byte(cell, static_cast<uint8_t>((operation_module_byte(cell) & 0x80) | (loading_module & 0x7F)));
        if (cell[0] != FREE_CELL_BYTE && type == TYPE_FUNCTION)
            set_function_module(cell, static_cast<uint8_t>((function_module(cell) & 0x80) | (loading_module & 0x7F)));
    }
    for (int32_t i = 0; i < plan.cells; i++)
        if (!cell_is_valid(plan, i))
            refuse_image();
    int32_t depth = nesting_depth(plan);
    if (depth == CYCLE || depth > IMAGE_NESTING_LIMIT)
        refuse_image();
    for (const Section& s : sections) {
        if (s.tag == IMAGE_GLOBALS) {
            for (uint32_t i = 0; i < s.count; i++) {
                uint32_t id = load_u32(s.payload + 4 * i) & 0x0FFFFFFF;
                if (!plan.remap.empty())
                    id = id < plan.remap.size() ? plan.remap[id] : 0xFFFFFFFF;
                if (id >= static_cast<uint32_t>(plan.name_count))
                    refuse_image();
                plan.globals.push_back(id);
            }
        } else if (s.tag == IMAGE_CODE) {
            for (uint32_t i = 0; i < s.count; i++) {
                uint32_t h = load_u32(s.payload + 4 * i);
                if (plan.cell_base > 0)
                    h += static_cast<uint32_t>(plan.cell_base) << 8;
                if (!handle_is_valid(plan, h))
                    refuse_image();
                plan.code.push_back(h);
            }
        }
    }
    return true;
}

}  // namespace

int check_module_image(const uint8_t* image, size_t length)
{
    ImagePlan plan;
    try {
        plan_image(image, length, plan);
    } catch (const ImageFault& fault) {
        return error_row(fault.error).code;
    }
    return 0;
}

void load_module_image(const uint8_t* image, size_t length, HandleList* code, std::vector<uint32_t>* globals)
{
    ImagePlan plan;
    bool refused = false;
    ImageFault fault{ERR_FILE_OPEN_FAILED};
    try {
        if (!plan_image(image, length, plan))
            return;
    } catch (const ImageFault& f) {
        refused = true;
        fault = f;
    }
    if (refused && fault.error != ERR_FILE_OPEN_FAILED)
        raise_eval_row(fault.error);
    if (refused)
        raise_parse_error(ERR_FILE_OPEN_FAILED, module_path(loading_module));
    // Checked whole: place it. Nothing frees module code, whatever counts the image gave.
    for (int32_t i = 0; i < plan.cells; i++) {
        uint8_t* cell = plan.cell_area.bytes + int64_t{i} * 16;
        if (cell[0] == FREE_CELL_BYTE)
            continue;
        cell[0] = static_cast<uint8_t>(REF_PERMANENT << 4 | (cell[0] & 15));
        if ((cell[0] & 15) == TYPE_STRING)
            set_string_text_facts(cell, 0);  // what a run learns of a text is its own, never a file's
    }
    if (plan.names_replace)
        replace_name_table(plan.replacing_entries.data(), plan.replacing_index.data(),
                           static_cast<int32_t>(plan.replacing_entries.size()), plan.replacing_pool,
                           plan.replacing_pool_length);
    if (plan.cell_blocks > 0)
        place_cell_blocks(plan.cell_base, plan.cell_blocks, plan.cell_area.release(),
                          plan.cells - (plan.cell_blocks - 1) * 256);
    if (plan.pages > 0)
        place_free_pages(plan.page_base, plan.pages, plan.page_area.release(), plan.used_words.data());
    globals->insert(globals->end(), plan.globals.begin(), plan.globals.end());
    reserve_value_list(code, static_cast<int32_t>(plan.code.size()));
    for (uint32_t h : plan.code)
        code->items[code->count++] = h;
}
