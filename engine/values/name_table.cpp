// Name interning: entries by id, an index sorted by key for lookup, and the text pool.
#include "engine/values/name_table.h"

#include <cstdlib>
#include <cstring>

#include "engine/values/buffer_sizes.h"
#include "engine/values/errors.h"

// Interns names, so that equal texts share one numeric id. A lookup combines length and hash into
// a key, searches an index sorted by key, then compares bytes in the text pool; a miss appends an
// entry and inserts its index pair. Ids are positions in the entries array and survive its growth.
// seed_name_table numbers this list from 0, so its order fixes the ids: "undefined" is 0 and
// "true" is 1.
const char* const PREDEFINED_NAMES[PREDEFINED_NAME_COUNT] = {
    "undefined", "true", "false", "null", "NaN", "this", "Math", "column", "value", "console",
    "Object", "Function", "Connection", "name", "message", "Number", "Integer", "Float", "Date",
    "Error", "RegExp", "String", "Array", "Hash", "Exception", "typeof", "instanceof", "index",
    "indices", "input", "groups", "length", "no_authorization", "count", "sum", "max", "min",
    "average", "key", "group", "total", "total_count", "$set", "$inc", "$min", "$max", "$mul",
    "$rename", "$unset", "_c__o__l__m_", "_v__a__l_", "_k__e__y_", "new",
};

namespace {

constexpr int NAME_TABLE_STEP = buffer_size(2048, 16);
constexpr int POOL_STEP = buffer_size(2048, 64);
NameEntry initial_entries[NAME_TABLE_STEP];
NameIndexPair initial_index[NAME_TABLE_STEP];
char initial_pool[POOL_STEP];

// The first index position whose key is not below key.
int32_t lower_bound_key(uint32_t key)
{
    // For keys 3, 5, 5, 9 a search for 5 returns 1, the first of the equals, and a search for 10
    // returns 4, the count.
    int32_t low = 0, high = names.count;
    while (low < high) {
        int32_t mid = low + (high - low) / 2;
        if (names.index[mid].key < key)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void grow_entries()
{
    int32_t capacity = names.capacity + NAME_TABLE_STEP;
    auto* entries = static_cast<NameEntry*>(std::malloc(capacity * sizeof(NameEntry)));
    auto* index = static_cast<NameIndexPair*>(std::malloc(capacity * sizeof(NameIndexPair)));
    // Both blocks are obtained before the table is touched, so a failure leaves it as it was. One
    // ownership flag serves both arrays because they move together.
    if (!entries || !index) {
        std::free(entries);
        std::free(index);
        raise_no_memory();
    }
    std::memcpy(entries, names.entries, names.count * sizeof(NameEntry));
    std::memcpy(index, names.index, names.count * sizeof(NameIndexPair));
    if (names.owned_entries) {
        std::free(names.entries);
        std::free(names.index);
    }
    names.entries = entries;
    names.index = index;
    names.capacity = capacity;
    names.owned_entries = true;
}

void ensure_pool(int32_t length)
{
    int32_t capacity = names.pool_capacity;
    // Each text takes two bytes beyond its length, and the sum must stay below the capacity: 2040
    // used plus length 6 reaches 2048 and grows a 2048-byte pool.
    while (names.pool_used + length + 2 >= capacity)
        capacity += POOL_STEP;
    if (capacity == names.pool_capacity)
        return;
    auto* pool = static_cast<char*>(std::malloc(capacity));
    if (!pool)
        raise_no_memory();
    std::memcpy(pool, names.pool, names.pool_used);
    if (names.owned_pool)
        std::free(names.pool);
    names.pool = pool;
    names.pool_capacity = capacity;
    names.owned_pool = true;
}

// Appends an entry and its text; the caller places its index pair.
uint32_t append_entry(const char* text, int32_t length, uint32_t key)
{
    // Room is secured before the count rises, so a failed allocation adds no entry. Growing here
    // also makes room in the index for the caller's pair.
    if (names.count == names.capacity)
        grow_entries();
    ensure_pool(length);
    uint32_t id = static_cast<uint32_t>(names.count++);
    // The length is cut to 8 bits, so 300 is stored as 44.
    names.entries[id] = NameEntry{0, static_cast<uint8_t>(length), 0, key, static_cast<uint32_t>(names.pool_used)};
    std::memcpy(names.pool + names.pool_used, text, length);
    names.pool[names.pool_used + length] = 0;
    names.pool_used += length + 2;
    return id;
}

// The stored length has only 8 bits: the text matches when its bytes match and the entry's
// zero byte follows them, read only inside the pool's used part.
bool entry_text_equals(uint32_t id, const char* text, int32_t length)
{
    uint32_t offset = names.entries[id].offset;
    // The strict bound also keeps the zero byte after the text inside the used part. Checking that
    // byte rejects a text that is merely the start of a longer stored one.
    if (static_cast<int64_t>(offset) + length >= names.pool_used)
        return false;
    return std::memcmp(names.pool + offset, text, length) == 0 && names.pool[offset + length] == 0;
}

// Places the pair of a name just appended (the index holds count - 1 pairs) after the pairs
// of the same key, from their first position at: in place of a full sort, with the same order.
void insert_index_pair(int32_t at, uint32_t key, uint32_t id)
{
    // Inserting 5 into keys 3, 5, 5, 9 starts at 1, steps past both equals to 3 and shifts 9 up.
    // Equal keys thus stay in order of their ids.
    int32_t valid = names.count - 1;
    int32_t position = at;
    while (position < valid && names.index[position].key == key)
        position++;
    std::memmove(names.index + position + 1, names.index + position, (valid - position) * sizeof(NameIndexPair));
    names.index[position] = NameIndexPair{key, id};
}

}  // namespace

NameTable names = {initial_entries, initial_index, NAME_TABLE_STEP, initial_pool, POOL_STEP, 0, 0, 0, false, false};

// Weights run from 1 to 16, then 0, and repeat, so the 17th byte adds nothing. "ab" gives 1*97 +
// 2*98 = 293.
uint32_t name_hash24(const char* text, int32_t length)
{
    uint32_t hash = 0;
    for (int32_t i = 0; i < length; i++)
        hash += static_cast<uint32_t>((i + 1) % 17) * static_cast<uint8_t>(text[i]);
    return hash & 0xFFFFFF;
}

int compare_name_keys(const NameIndexPair& a, const NameIndexPair& b)
{
    return a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
}

// The hash must be computed the same way for the same text, since a different one gives another
// key and so a second id.
uint32_t intern_name(const char* text, int32_t length, uint32_t hash24)
{
    uint32_t key = name_key(length, hash24);
    int32_t at = lower_bound_key(key);
    // Equal keys lie together; texts of one key are told apart by their bytes.
    for (int32_t i = at; i < names.count && names.index[i].key == key; i++) {
        if (entry_text_equals(names.index[i].id, text, length))
            return names.index[i].id;
    }
    uint32_t id = append_entry(text, length, key);
    // The position found before appending still holds, because append_entry leaves the order of
    // the pairs alone even when the index moves.
    insert_index_pair(at, key, id);
    return id;
}

uint32_t intern_text(const char* text, int32_t length)
{
    uint32_t hash = 0;
    // The hash stops at the first NUL, while the key and the byte comparison use the full length.
    for (int32_t i = 0; i < length && text[i] != 0; i++)
        hash += static_cast<uint32_t>((i + 1) % 17) * static_cast<uint8_t>(text[i]);
    return intern_name(text, length, hash & 0xFFFFFF);
}

namespace {
bool is_identifier_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_identifier_char(char c) { return is_identifier_start(c) || (c >= '0' && c <= '9'); }
}  // namespace

const char* read_identifier(const char* text, uint32_t* id)
{
    int32_t n = 0;
    uint32_t hash = 0;
    // Scanning stops at 204 characters, enough to tell that the limit of 200 is passed. If the
    // first character cannot start an identifier, the empty text is interned and the returned
    // pointer equals text.
    while (n < 204 && (n == 0 ? is_identifier_start(text[n]) : is_identifier_char(text[n]))) {
        hash += static_cast<uint32_t>((n + 1) % 17) * static_cast<uint8_t>(text[n]);
        n++;
    }
    if (n > 200)
        raise_parse_error(ERR_BAD_NAME_LENGTH);
    *id = intern_name(text, n, hash & 0xFFFFFF);
    return text + n;
}

void seed_name_table()
{
    // Only the counters are reset; the arrays are kept and refilled.
    names.count = 0;
    names.pool_used = 0;
    for (int i = 0; i < PREDEFINED_NAME_COUNT; i++) {
        const char* text = PREDEFINED_NAMES[i];
        auto length = static_cast<int32_t>(std::strlen(text));
        uint32_t key = name_key(length, name_hash24(text, length));
        // The search has to come before append_entry raises the count, or it would cover an index
        // slot that has no pair yet.
        int32_t at = lower_bound_key(key);
        insert_index_pair(at, key, append_entry(text, length, key));
    }
    names.predefined_count = PREDEFINED_NAME_COUNT;
}

// Room for one further step of names and text is kept beyond the new contents. The inputs must not
// be the table's own arrays, which may be freed here before the copying. The old pool is not
// carried over, as its text is replaced entirely.
void replace_name_table(const NameEntry* entries, const NameIndexPair* index, int32_t n, const char* pool, int32_t m)
{
    while (names.capacity < n + NAME_TABLE_STEP)
        grow_entries();
    if (names.pool_capacity < m + POOL_STEP) {
        auto* grown = static_cast<char*>(std::malloc(m + POOL_STEP));
        if (!grown)
            raise_no_memory();
        if (names.owned_pool)
            std::free(names.pool);
        names.pool = grown;
        names.pool_capacity = m + POOL_STEP;
        names.owned_pool = true;
    }
    std::memcpy(names.entries, entries, static_cast<size_t>(n) * sizeof(NameEntry));
    std::memcpy(names.index, index, static_cast<size_t>(n) * sizeof(NameIndexPair));
    std::memcpy(names.pool, pool, static_cast<size_t>(m));
    names.count = n;
    names.pool_used = m;
}

// Capacity counts elements and is copied whole, used or not: capacity 8, n 4 and size 16 allocate
// 192 bytes, copy 128 and leave capacity 12. The caller must store the returned pointer, because
// an owned old block is freed.
void* grow_array(void* items, int32_t* capacity, int32_t n, int32_t element_size, bool* owned)
{
    size_t old_bytes = static_cast<size_t>(*capacity) * element_size;
    void* grown = std::malloc(old_bytes + static_cast<size_t>(n) * element_size);
    if (!grown)
        raise_no_memory();
    if (old_bytes)
        std::memcpy(grown, items, old_bytes);
    if (*owned)
        std::free(items);
    *owned = true;
    *capacity += n;
    return grown;
}
