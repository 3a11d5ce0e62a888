// StatementList: a compiled statement list and its one owner, for every list the compiler
// fills (a module's or a run-time text's statements, a block's).
#pragma once
#include <cstdint>

#include "engine/values/handle_list.h"
#include "engine/values/value_cells.h"

// What the owner does with the statements when it gives the list back.
enum StatementRelease : bool {
    KEEP_STATEMENTS = false,    // they live on elsewhere (a block Operation, the whole run)
    RELEASE_STATEMENTS = true,  // the list holds their references and releases them
};

// The items start on INLINE slots inside the owner and move to the heap as the list grows.
// When the owner ends, a raise unwinding through it included, it gives the list back: the
// statements are released (with RELEASE_STATEMENTS), then the items are freed.
template <int32_t INLINE = 0>
class StatementList {
public:
    explicit StatementList(StatementRelease release) : release_(release) {}
    StatementList(const StatementList&) = delete;
    StatementList& operator=(const StatementList&) = delete;
    ~StatementList() { give_back(); }

    // Gives the list back now; the list is empty afterwards and may be given back again.
    void give_back()
    {
        if (release_ == RELEASE_STATEMENTS)
            for (int32_t i = 0; i < list.count; i++)
                release_value(list.items[i]);
        list.count = 0;
        free_handle_list(&list);
    }

    HandleList list{INLINE, 0, 0, INLINE > 0 ? inline_items_ : nullptr};

private:
    StatementRelease release_;
    uint32_t inline_items_[INLINE > 0 ? INLINE : 1];
};
