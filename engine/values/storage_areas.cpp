// Storage areas: first-fit pages of Area Free, the fourteen size classes with their reuse
// order, and area 15 for large run-phase blocks.
#include "engine/values/storage_areas.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/values/buffer_sizes.h"
#include "engine/values/errors.h"
#include "engine/values/run_budget.h"

// Hands out storage under handles whose top four bits, 20 to 23, name the area and whose lower
// bits locate the block, so storage_ptr can turn a handle into an address by table lookup. This
// mode decides the path in alloc_storage: 0 packs requests into pages, anything else goes to a
// size class or, for large requests, to area 15. The run-phase areas reuse freed places before new
// ones, highest number first, and keep counts and hints that allocation and free_storage must
// update together. Tables grow by being copied to larger ones, while the blocks they point to stay
// where they are.
int reclaim_mode = 0;

namespace {

constexpr int FREE_TABLE_STEP = buffer_size(128, 2);
constexpr int CLASS_TABLE_STEP = buffer_size(256, 2);
constexpr int AREA15_START = buffer_size(1024, 4);
constexpr int AREA15_STEP = buffer_size(512, 4);

// The static tables serve until the first growth; the owned flags tell them from heap tables,
// which alone may be passed to free.
uint8_t* initial_pages[FREE_TABLE_STEP];
int32_t initial_used[FREE_TABLE_STEP];
uint8_t* initial_area15[AREA15_START];
std::vector<void*> free_area_blocks;  // the heap blocks behind the pages, for reset only
std::vector<int32_t> area15_bytes;     // the size of each area-15 block, by index

void* checked_calloc(size_t n, size_t size)
{
    void* p = std::calloc(n, size);
    if (!p)
        raise_no_memory();
    return p;
}

// Makes room in the page tables for page numbers up to last_needed.
void grow_page_tables(int32_t last_needed, int32_t words)
{
    // The growth is the requested words rounded up to whole table steps; the loop below adds more
    // steps if last_needed is still outside.
    int32_t capacity = free_pages.capacity + FREE_TABLE_STEP * ((words + FREE_TABLE_STEP - 1) / FREE_TABLE_STEP);
    while (capacity <= last_needed)
        capacity += FREE_TABLE_STEP;
    auto* pages = static_cast<uint8_t**>(checked_calloc(capacity, sizeof(uint8_t*)));
    // Plain calloc is used here so that the first table can be freed before the raise. Zeroed
    // entries matter, as a null page pointer means the page is not made yet.
    auto* used = static_cast<int32_t*>(std::calloc(capacity, sizeof(int32_t)));
    if (!used) {
        std::free(pages);
        raise_no_memory();
    }
    std::memcpy(pages, free_pages.pages, free_pages.capacity * sizeof(uint8_t*));
    std::memcpy(used, free_pages.used, free_pages.capacity * sizeof(int32_t));
    if (free_pages.owned) {
        std::free(free_pages.pages);
        std::free(free_pages.used);
    }
    free_pages.pages = pages;
    free_pages.used = used;
    free_pages.capacity = capacity;
    free_pages.owned = true;
}

// Takes the first page with enough words left, else makes a new page, or a run of adjacent pages
// for a request of 1024 words or more.
StorageHandle alloc_area_free(int32_t n, uint8_t** address)
{
    int32_t words = n / 4 + 1;  // at least one zero byte follows the n bytes
    int32_t p = free_pages.search_start;
    for (; p <= free_pages.last_page && p < free_pages.capacity; p++) {
        if (!free_pages.pages[p])
            break;
        int32_t used = free_pages.used[p];
        if (used + words <= FREE_PAGE_WORDS) {
            uint8_t* at = free_pages.pages[p] + 4 * used;
            // Cleared here because pages installed by place_free_pages come with whatever their
            // area held.
            std::memset(at, 0, 4 * static_cast<size_t>(words));
            free_pages.used[p] = used + words;
            *address = at;
            // The low ten bits are the word offset and the next ten the page, so page 2, word 5 is
            // 2 << 10 | 5 = 2053. An offset fits because used is at most 1023 when a word is still
            // free.
            return static_cast<StorageHandle>(p) << 10 | static_cast<StorageHandle>(used);
        }
    }
    int32_t full_pages = words / FREE_PAGE_WORDS;  // pages filled by a multi-page request
    // A multi-page request always takes one page more than it fills: 2500 words need pages p to p
    // + 2, and exactly 1024 words need p and p + 1.
    int32_t last_needed = p + (words >= FREE_PAGE_WORDS ? full_pages : 0);
    if (last_needed >= FREE_PAGE_LIMIT)
        raise_eval_error(ERR_FREE_AREA_OVERFLOW);
    if (last_needed >= free_pages.capacity)
        grow_page_tables(last_needed, words);
    if (words < FREE_PAGE_WORDS) {
        auto* page = static_cast<uint8_t*>(checked_calloc(1, 4 * FREE_PAGE_WORDS));
        free_area_blocks.push_back(page);
        free_pages.pages[p] = page;
        free_pages.used[p] = words;
        free_pages.last_page = p;
        *address = page;
        return static_cast<StorageHandle>(p) << 10;
    }
    auto* run = static_cast<uint8_t*>(checked_calloc(full_pages + 1, 4 * FREE_PAGE_WORDS));
    // The run is recorded once, by its start; the later pages are addresses inside it and cannot
    // be freed on their own.
    free_area_blocks.push_back(run);
    for (int32_t i = 0; i <= full_pages; i++) {
        free_pages.pages[p + i] = run + static_cast<size_t>(i) * 4 * FREE_PAGE_WORDS;
        // For 2500 words the counts are 1024, 1024 and 452, so later small requests can still use
        // the rest of the last page.
        free_pages.used[p + i] = i < full_pages ? FREE_PAGE_WORDS : words - FREE_PAGE_WORDS * full_pages;
    }
    free_pages.last_page = p + full_pages;
    *address = run;
    return static_cast<StorageHandle>(p) << 10;
}

SlotBlockHeader* block_header(uint8_t* block) { return reinterpret_cast<SlotBlockHeader*>(block); }

bool slot_is_freed(const SizeClassTable& table, int32_t block, int slot)
{
    // Four 64-bit words cover up to 256 slots: slot 70 is bit 6 of word 1.
    return (table.freed_bits[block][slot >> 6] >> (slot & 63)) & 1;
}
void set_slot_freed(SizeClassTable& table, int32_t block, int slot, bool freed)
{
    uint64_t bit = uint64_t{1} << (slot & 63);
    if (freed)
        table.freed_bits[block][slot >> 6] |= bit;
    else
        table.freed_bits[block][slot >> 6] &= ~bit;
}

// Makes block number of class k and marks slot 0 as taken, since alloc_size_class hands that slot
// out at once. The caller passes current + 1, so one table step is enough growth.
void make_slot_block(int k, int32_t number)
{
    SizeClassTable& table = size_classes[k];
    if (number >= SIZE_CLASS_BLOCK_LIMIT)
        raise_eval_error(ERR_SLOT_AREA_OVERFLOW, k);
    if (number >= table.capacity) {
        int32_t capacity = table.capacity + CLASS_TABLE_STEP;
        auto* blocks = static_cast<uint8_t**>(checked_calloc(capacity, sizeof(uint8_t*)));
        auto* bits = static_cast<uint64_t(*)[4]>(std::calloc(capacity, sizeof(uint64_t[4])));
        if (!bits) {
            std::free(blocks);
            raise_no_memory();
        }
        if (table.blocks) {
            std::memcpy(blocks, table.blocks, table.capacity * sizeof(uint8_t*));
            std::memcpy(bits, table.freed_bits, table.capacity * sizeof(uint64_t[4]));
            std::free(table.blocks);
            std::free(table.freed_bits);
        }
        table.blocks = blocks;
        table.freed_bits = bits;
        table.capacity = capacity;
    }
    // Each slot has two bytes beyond its class size, which sets the stride used for addresses:
    // class 1 needs 256 × 34 + 12 = 8716 bytes.
    size_t bytes = static_cast<size_t>(SIZE_CLASS_SLOTS[k]) * (SIZE_CLASS_BYTES[k] + 2) + 12;
    // A spent budget gives the same null as a refused malloc, so both take the one failure path.
    auto* block = static_cast<uint8_t*>(spend_storage_bytes(bytes) ? std::malloc(bytes) : nullptr);
    if (!block)
        raise_no_memory();
    *block_header(block) = SlotBlockHeader{1, 0, 0, 0};
    // The block is entered only after it was obtained, so a raise above leaves current at the last
    // usable block.
    table.blocks[number] = block;
    table.current = number;
}

// Tries a freed slot first, then the next untouched slot of the current block, then a new block.
// The slot's content is not cleared, unlike Area Free storage.
StorageHandle alloc_size_class(int k, uint8_t** address)
{
    SizeClassTable& table = size_classes[k];
    int32_t block;
    int slot;
    if (table.blocks_with_freed > 0) {
        block = table.hint;
        SlotBlockHeader* header = block_header(table.blocks[block]);
        // The header holds the highest freed slot, so with slots 3 and 7 free, 7 goes out first
        // and 3 becomes the new highest.
        slot = header->highest_freed;
        set_slot_freed(table, block, slot, false);
        header->freed--;
        bool found = false;
        if (header->freed > 0) {
            // Searching downwards is enough, because the slot just taken was the highest one free.
            for (int s = slot - 1; s >= 0; s--) {
                if (slot_is_freed(table, block, s)) {
                    header->highest_freed = static_cast<uint16_t>(s);
                    found = true;
                    break;
                }
            }
            if (!found)
                header->freed = 0;
        }
        if (!found) {
            // This block has no freed slot left, so the hint moves to the nearest lower block that
            // has one. Higher blocks need no look, since the hint is kept on the highest block
            // with freed slots.
            table.blocks_with_freed--;
            bool hinted = false;
            if (table.blocks_with_freed > 0) {
                for (int32_t b = block - 1; b >= 0; b--) {
                    if (block_header(table.blocks[b])->freed > 0) {
                        table.hint = b;
                        hinted = true;
                        break;
                    }
                }
            }
            if (!hinted)
                table.blocks_with_freed = 0;
        }
    } else if (table.current >= 0 && block_header(table.blocks[table.current])->bumped < SIZE_CLASS_SLOTS[k]) {
        block = table.current;
        slot = block_header(table.blocks[block])->bumped++;
    } else {
        block = table.current + 1;
        make_slot_block(k, block);
        slot = 0;
    }
    *address = table.blocks[block] + 8 + slot * (SIZE_CLASS_BYTES[k] + 2);
    // Class 2, block 1, slot 3 gives 0x200103: eight bits of slot, twelve of block, then the
    // class.
    return static_cast<StorageHandle>(k) << 20 | static_cast<StorageHandle>(block) << 8 |
           static_cast<StorageHandle>(slot);
}

// Gives each large request its own malloc block and names it by its index in the table. A null
// entry below next_unused marks a freed index.
StorageHandle alloc_area15(int32_t n, uint8_t** address)
{
    int32_t index;
    if (area15.freed > 0) {
        index = area15.hint;
        area15.freed--;
        bool hinted = false;
        if (area15.freed > 0) {
            // As with slots, the hint is the highest freed index, so the next one can only lie
            // below it.
            for (int32_t i = index - 1; i >= 0; i--) {
                if (!area15.blocks[i]) {
                    area15.hint = i;
                    hinted = true;
                    break;
                }
            }
        }
        if (!hinted) {
            area15.freed = 0;
            area15.hint = 0;
        }
    } else {
        index = area15.next_unused;
        if (index >= AREA15_LIMIT)
            raise_eval_error(ERR_AREA15_OVERFLOW);
        if (index >= area15.capacity) {
            int32_t capacity = area15.capacity + AREA15_STEP;
            auto* blocks = static_cast<uint8_t**>(checked_calloc(capacity, sizeof(uint8_t*)));
            std::memcpy(blocks, area15.blocks, area15.capacity * sizeof(uint8_t*));
            if (area15.owned)
                std::free(area15.blocks);
            area15.blocks = blocks;
            area15.capacity = capacity;
            area15.owned = true;
        }
        area15.next_unused++;
    }
    size_t bytes = static_cast<size_t>(n);
    auto* block = static_cast<uint8_t*>(spend_storage_bytes(bytes) ? std::malloc(bytes) : nullptr);
    if (!block) {
        // The index stays unused: put it back as freed so that it is found again.
        if (index + 1 == area15.next_unused)
            area15.next_unused--;
        else {
            // The hint must again name the highest freed index, or the downward search would miss
            // this one.
            if (area15.freed == 0 || area15.hint < index)
                area15.hint = index;
            area15.freed++;
        }
        raise_no_memory();
    }
    area15.blocks[index] = block;
    // The size list grows apart from the block table; storage_room reads it because malloc blocks
    // carry no size of their own here.
    if (static_cast<size_t>(index) >= area15_bytes.size())
        area15_bytes.resize(static_cast<size_t>(index) + 1 + AREA15_STEP);
    area15_bytes[index] = n;
    *address = block;
    return 0xF00000u | static_cast<StorageHandle>(index);
}

}  // namespace

FreePageTable free_pages = {initial_pages, initial_used, FREE_TABLE_STEP, -1, 0, false};
// Zero-filled, so current starts at 0 rather than -1; alloc_storage corrects that before a class
// is first used.
SizeClassTable size_classes[SIZE_CLASS_COUNT + 1] = {};
Area15Table area15 = {initial_area15, AREA15_START, 0, false, 0, 0};

// The comparison is strict, so a slot has at least one byte more than was asked for: 31 bytes go
// to class 1, 32 to class 2, and 2048 to area 15.
int size_class_for(int32_t n)
{
    for (int k = 1; k <= SIZE_CLASS_COUNT; k++)
        if (n < SIZE_CLASS_BYTES[k])
            return k;
    return 15;
}

int32_t storage_room(uint32_t handle)
{
    // The upper eight bits may carry other data of a value word and are dropped before the class
    // is read.
    handle &= 0xFFFFFF;
    int k = storage_class(handle);
    if (k == 0)
        return 0;
    if (k == 15) {
        size_t index = handle & 0xFFFFF;
        return index < area15_bytes.size() ? area15_bytes[index] : 0;
    }
    return SIZE_CLASS_BYTES[k];
}

StorageHandle alloc_storage(int32_t size, uint8_t** address)
{
    // A negative size would otherwise pass as the smallest class or give a wrong word count.
    if (size < 0)
        raise_no_memory();
    if (reclaim_mode == 0)
        return alloc_area_free(size, address);
    int k = size_class_for(size);
    if (k == 15)
        return alloc_area15(size, address);
    // Without this the first request would see current as 0 and read a header through a null
    // table.
    if (size_classes[k].blocks == nullptr)
        size_classes[k].current = -1;
    return alloc_size_class(k, address);
}

// Does nothing in load mode or for Area Free handles, whatever the mode, so values from the load
// phase may be passed here later.
void free_storage(uint32_t handle)
{
    handle &= 0xFFFFFF;
    int k = storage_class(handle);
    if (reclaim_mode == 0 || k == 0)
        return;
    if (k == 15) {
        int32_t index = handle & 0xFFFFF;
        // A null entry was already freed; counting it again would make freed larger than the
        // number of empty entries.
        if (index >= area15.next_unused || !area15.blocks[index])
            return;
        std::free(area15.blocks[index]);
        area15.blocks[index] = nullptr;
        // With nothing freed the old hint means nothing and is replaced; otherwise it only moves
        // up.
        if (area15.freed == 0 || area15.hint < index)
            area15.hint = index;
        area15.freed++;
        return;
    }
    SizeClassTable& table = size_classes[k];
    int32_t block = (handle >> 8) & 0xFFF;
    int slot = handle & 0xFF;
    if (!table.blocks || block > table.current || slot_is_freed(table, block, slot))
        return;  // not a live slot: giving it back twice would hand it out twice
    uint8_t* block_start = table.blocks[block];
    // Overwrites the start of the slot's content; whether the slot is free is decided by
    // freed_bits, not by these bytes.
    std::memcpy(block_start + 8 + slot * (SIZE_CLASS_BYTES[k] + 2), FREE_SLOT_MARKER, sizeof FREE_SLOT_MARKER);
    set_slot_freed(table, block, slot, true);
    SlotBlockHeader* header = block_header(block_start);
    // Read before the count changes, because it decides below whether the present hint still
    // holds.
    bool class_had_freed = table.blocks_with_freed > 0;
    // With no freed slot in the block, highest_freed is left over from earlier use and must be set
    // without comparing.
    if (header->freed == 0) {
        table.blocks_with_freed++;
        header->highest_freed = static_cast<uint16_t>(slot);
    } else if (slot > header->highest_freed) {
        header->highest_freed = static_cast<uint16_t>(slot);
    }
    header->freed++;
    // With hint 2, freeing in block 5 moves it to 5, while freeing in block 1 leaves it.
    if (!class_had_freed || table.hint < block)
        table.hint = block;
}

// Frees the blocks before the tables that list them. Handles and addresses given out earlier are
// invalid afterwards, and the null handle has to be reserved again.
void reset_storage_areas()
{
    reclaim_mode = 0;
    for (void* block : free_area_blocks)
        std::free(block);
    free_area_blocks.clear();
    if (free_pages.owned) {
        std::free(free_pages.pages);
        std::free(free_pages.used);
    }
    std::memset(initial_pages, 0, sizeof initial_pages);
    std::memset(initial_used, 0, sizeof initial_used);
    free_pages = {initial_pages, initial_used, FREE_TABLE_STEP, -1, 0, false};
    for (SizeClassTable& table : size_classes) {
        if (table.blocks) {
            // With current at -1, after a first block that could not be made, the loop does not
            // run and just the tables are freed.
            for (int32_t b = 0; b <= table.current; b++)
                std::free(table.blocks[b]);
            std::free(table.blocks);
            std::free(table.freed_bits);
        }
        table = SizeClassTable{nullptr, nullptr, 0, -1, 0, 0};
    }
    // Freed indexes hold null here, which free accepts.
    for (int32_t i = 0; i < area15.next_unused; i++)
        std::free(area15.blocks[i]);
    if (area15.owned)
        std::free(area15.blocks);
    area15_bytes.clear();
    std::memset(initial_area15, 0, sizeof initial_area15);
    area15 = {initial_area15, AREA15_START, 0, false, 0, 0};
}

void place_free_pages(int32_t first, int32_t k, uint8_t* area, const uint32_t* used_words)
{
    // The area belongs to this function from the call on, so it is freed on each failing path
    // before the raise goes out.
    if (first + k >= FREE_PAGE_LIMIT - 1) {
        std::free(area);
        raise_eval_error(ERR_FREE_AREA_OVERFLOW);
    }
    // The highest index is first + k - 1, so pages 3 to 5 need a capacity of 6.
    if (first + k > free_pages.capacity) {
        try {
            grow_page_tables(first + k - 1, k);
        } catch (...) {
            std::free(area);
            throw;
        }
    }
    free_area_blocks.push_back(area);
    for (int32_t i = 0; i < k; i++) {
        free_pages.pages[first + i] = area + static_cast<size_t>(i) * 4 * FREE_PAGE_WORDS;
        // The counts let alloc_area_free go on filling the free words at the end of these pages.
        free_pages.used[first + i] = static_cast<int32_t>(used_words[i]);
    }
    free_pages.last_page = first + k - 1;
}

// Must run before any other allocation and with reclaim_mode at 0. A size of 0 still takes 0 / 4 +
// 1 = 1 word, which is the first word only while no page exists.
void reserve_null_storage_handle()
{
    uint8_t* unused;
    alloc_storage(0, &unused);
}
