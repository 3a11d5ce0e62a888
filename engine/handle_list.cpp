// HandleList: dropping a list's heap items.
#include "engine/handle_list.h"

#include <cstdlib>

void free_handle_list(HandleList* list)
{
    if (list->owned)
        std::free(list->items);
    list->owned = 0;
}
