// The storage of a compiled pattern beyond its own record: a node list whose groups and
// lookarounds hold patterns of their own, or a branch list of patterns. Each nested pattern
// belongs to the one record that names it.
#include "builtins/regexp/regexp_nodes.h"
#include "engine/values/cell_layouts.h"

namespace {

void free_pattern(ValueHandle regexp)
{
    release_regexp_parts(regexp);
    free_storage(regexp & 0xFFFFFF);
}

}  // namespace

void release_regexp_parts(ValueHandle regexp)
{
    StorageHandle items = regexp_item_list(regexp_record(regexp));
    if (items == 0)
        return;  // an empty alternative has no list
    int32_t count = regexp_node_count(regexp);
    if (regexp_options(regexp) & OPTION_BRANCH_LIST) {
        for (int32_t b = 0; b < count; b++)
            free_pattern(regexp_branch(regexp, b));
    } else {
        for (int32_t i = 0; i < count; i++) {
            uint32_t nested = load_u32(regexp_items(regexp) + REGEXP_NODE_BYTES * i);
            if (nested != 0)
                free_pattern(nested);
        }
    }
    free_storage(items);
}
