// A growable list of value handles: statement lists, blocks, the top-level code of all modules.
#pragma once
#include <cstdint>

struct HandleList {
    int32_t capacity;
    int32_t count;
    int32_t owned;  // items is a heap array, freed when the list moves
    uint32_t* items;
};

// Ensures room for n more handles; 1 when the list grew (by n + 1024), 0 when it had room.
int reserve_value_list(HandleList* list, int32_t n);
// Frees the items when the list owns them.
void free_handle_list(HandleList* list);
