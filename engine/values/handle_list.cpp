// Growth of handle lists.
#include "engine/values/handle_list.h"

#include <cstdlib>
#include <cstring>

#include "engine/values/buffer_sizes.h"
#include "engine/values/errors.h"

// Grows and empties lists of 32-bit handles. The room test is strict, so one slot stays spare:
// capacity 10, count 7 and n 3 already grows. The new array is filled before the old one is freed,
// so a failed allocation raises with the list unchanged. Only owned items are freed.
int reserve_value_list(HandleList* list, int32_t n)
{
    if (static_cast<int64_t>(n) + list->count < list->capacity)
        return 0;
    int64_t capacity = static_cast<int64_t>(list->capacity) + n + buffer_size(1024, 4);
    if (capacity > 0x7FFFFFFF / 4)
        raise_eval_error(ERR_NO_MEMORY);
    auto* items = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(capacity) * 4));
    if (!items)
        raise_eval_error(ERR_NO_MEMORY);
    if (list->count > 0)
        std::memcpy(items, list->items, static_cast<size_t>(list->count) * 4);
    if (list->owned)
        std::free(list->items);
    list->items = items;
    list->capacity = static_cast<int32_t>(capacity);
    list->owned = 1;
    return 1;
}

void free_handle_list(HandleList* list)
{
    if (list->owned)
        std::free(list->items);
    list->items = nullptr;
    list->capacity = 0;
    list->count = 0;
    list->owned = 0;
}
