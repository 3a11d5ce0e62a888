// HandleList: a growable list of value handles, such as the statements of a module or a block.
#pragma once
#include <cstdint>

#include "engine/value_cells.h"

struct HandleList {
    int32_t capacity;
    int32_t count;
    int32_t owned;  // items is a heap array, freed when the list moves or is dropped
    ValueHandle* items;
};

// Frees the items when the list owns them.
void free_handle_list(HandleList* list);
