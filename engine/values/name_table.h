// The name table: every identifier, member name and key is interned once and named by a
// dense id; ids 0-52 are the predefined names.
#pragma once
#include <cstdint>

struct NameEntry {  // 12 bytes, the form compiled images store
    uint8_t zero0;
    uint8_t length;
    uint16_t zero2;
    uint32_t key;
    uint32_t offset;
};
static_assert(sizeof(NameEntry) == 12);

struct NameIndexPair {
    uint32_t key;
    uint32_t id;
};

struct NameTable {
    NameEntry* entries;
    NameIndexPair* index;  // sorted by key as unsigned numbers
    int32_t capacity;      // entries and index pairs
    char* pool;
    int32_t pool_capacity;
    int32_t pool_used;
    int32_t count;
    int32_t predefined_count;
    bool owned_entries;
    bool owned_pool;
};
extern NameTable names;

constexpr int PREDEFINED_NAME_COUNT = 53;
extern const char* const PREDEFINED_NAMES[PREDEFINED_NAME_COUNT];

enum PredefinedName : uint32_t {
    ID_UNDEFINED = 0, ID_TRUE, ID_FALSE, ID_NULL, ID_NAN, ID_THIS, ID_MATH,
    ID_COLUMN, ID_VALUE, ID_CONSOLE, ID_OBJECT, ID_FUNCTION, ID_CONNECTION, ID_NAME,
    ID_MESSAGE, ID_NUMBER, ID_INTEGER, ID_FLOAT, ID_DATE, ID_ERROR, ID_REGEXP,
    ID_STRING, ID_ARRAY, ID_HASH, ID_EXCEPTION, ID_TYPEOF, ID_INSTANCEOF, ID_INDEX,
    ID_INDICES, ID_INPUT, ID_GROUPS, ID_LENGTH, ID_NO_AUTHORIZATION, ID_COUNT, ID_SUM,
    ID_MAX, ID_MIN, ID_AVERAGE, ID_KEY, ID_GROUP, ID_TOTAL, ID_TOTAL_COUNT,
    ID_SET, ID_INC, ID_MIN_OP, ID_MAX_OP, ID_MUL, ID_RENAME, ID_UNSET,
    ID_RECORD_COLUMN, ID_RECORD_VALUE, ID_RECORD_KEY, ID_NEW,
};
static_assert(ID_NEW == 52);

// hash24 of a text: the sum of (position mod 17) × byte, positions from 1, mod 2^24.
uint32_t name_hash24(const char* text, int32_t length);
inline uint32_t name_key(int32_t length, uint32_t hash24)
{
    return static_cast<uint32_t>(length) << 24 | (hash24 & 0xFFFFFF);
}

uint32_t intern_name(const char* text, int32_t length, uint32_t hash24);
// Hashes up to length bytes or the first zero byte, then interns with the given length.
uint32_t intern_text(const char* text, int32_t length);
// Reads an identifier at text, interns it into *id and returns the position after it.
const char* read_identifier(const char* text, uint32_t* id);
int compare_name_keys(const NameIndexPair& a, const NameIndexPair& b);

inline const char* name_text(uint32_t id) { return names.pool + names.entries[id].offset; }
inline int32_t name_length(uint32_t id) { return names.entries[id].length; }

// Replaces the whole table by n entries, their sorted index and a pool of m bytes (a compiled
// image's own table, checked by its loader).
void replace_name_table(const NameEntry* entries, const NameIndexPair* index, int32_t n, const char* pool, int32_t m);

// Empties the table and interns the predefined names as ids 0-52.
void seed_name_table();

// The growing routine of the host's lists: room for capacity + n elements.
void* grow_array(void* items, int32_t* capacity, int32_t n, int32_t element_size, bool* owned);
