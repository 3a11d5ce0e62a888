// Variable-size storage named by 24-bit handles: Area Free pages (load phase, never given
// back), fourteen size classes and area 15 (run phase, reused once freed).
#pragma once
#include <cstdint>

using StorageHandle = uint32_t;

constexpr int SIZE_CLASS_COUNT = 14;
constexpr int SIZE_CLASS_BYTES[SIZE_CLASS_COUNT + 1] = {
    0, 32, 64, 96, 128, 192, 256, 384, 448, 512, 768, 1024, 1280, 1536, 2048};
constexpr int SIZE_CLASS_SLOTS[SIZE_CLASS_COUNT + 1] = {
    0, 256, 256, 256, 128, 128, 64, 64, 32, 32, 16, 16, 8, 8, 8};
constexpr uint8_t FREE_SLOT_MARKER[9] = {0xFF, 0x01, 0xEE, 0x02, 0xDD, 0x03, 0xCC, 0x04, 0x00};

constexpr int FREE_PAGE_WORDS = 1024;
constexpr int FREE_PAGE_LIMIT = 1024;       // page numbers have 10 bits
constexpr int SIZE_CLASS_BLOCK_LIMIT = 4096;
constexpr int AREA15_LIMIT = 0x100000;

// 0 while modules load and request data is bound (every request from Area Free, frees
// ignored); 1 from the switch to the run phase on.
extern int reclaim_mode;

// Storage of at least size bytes; its address goes to *address. Raises on failure.
StorageHandle alloc_storage(int32_t size, uint8_t** address);
// The bytes that run-phase storage really holds (at least what was asked for; a size class
// gives its whole slot), so that a list or text may use it beyond what its cell records.
// 0 for Area Free storage, whose block sizes are not kept.
int32_t storage_room(uint32_t handle);
// Gives run-phase storage back; only bits 0-23 are read, so a direct value word may be passed.
void free_storage(uint32_t handle);

struct FreePageTable {
    uint8_t** pages;
    int32_t* used;       // used words per page
    int32_t capacity;
    int32_t last_page;   // -1 while there is none
    int32_t search_start;
    bool owned;
};
struct SlotBlockHeader {  // the first 8 bytes of a size-class block
    uint16_t bumped;
    uint16_t unused;
    uint16_t freed;
    uint16_t highest_freed;
};
struct SizeClassTable {
    uint8_t** blocks;
    uint64_t (*freed_bits)[4];  // which slots are free, kept apart from the slots' content
    int32_t capacity;
    int32_t current;             // the last block made, -1 before the first
    int32_t blocks_with_freed;
    int32_t hint;
};
struct Area15Table {
    uint8_t** blocks;
    int32_t capacity;
    int32_t next_unused;
    bool owned;
    int32_t freed;
    int32_t hint;
};

extern FreePageTable free_pages;
extern SizeClassTable size_classes[SIZE_CLASS_COUNT + 1];
extern Area15Table area15;

inline int storage_class(uint32_t handle) { return (handle >> 20) & 15; }

// The address of a handle's storage: the one contract that cells and images rely on.
inline uint8_t* storage_ptr(uint32_t handle)
{
    int k = storage_class(handle);
    if (k == 0)
        return free_pages.pages[(handle >> 10) & 1023] + 4 * (handle & 1023);
    if (k == 15)
        return area15.blocks[handle & 0xFFFFF];
    return size_classes[k].blocks[(handle >> 8) & 0xFFF] + 8 +
           (handle & 0xFF) * (SIZE_CLASS_BYTES[k] + 2);
}

// The size class that serves a run-phase request of n bytes (15 for area 15).
int size_class_for(int32_t n);

// Installs k pages carved from one heap area (k × 4096 bytes, taken over) as pages
// first .. first + k − 1 with the given used-word counts; the last page becomes the last of them.
void place_free_pages(int32_t first, int32_t k, uint8_t* area, const uint32_t* used_words);

// Puts every area back to its start-up state (for tests; the process never needs it).
void reset_storage_areas();
// Takes word 0 of page 0 so that no record is ever given handle 0 (handle 0 also means "none").
void reserve_null_storage_handle();
