// value_ptr, the place of the last assignable expression evaluated, with the store through
// it; create_on_assign, raised while an assignment evaluates its target.
#pragma once
#include <cstdint>

#include "engine/run/scopes.h"
#include "engine/values/value_cells.h"

enum ValuePlaceKind : uint8_t {
    VALUE_PTR_NONE = 0,
    VALUE_PTR_ELEMENT = 3,
    VALUE_PTR_LAST_INDEX = 5,
    VALUE_PTR_LOCAL = 10,
    VALUE_PTR_GLOBAL = 11,
    VALUE_PTR_PAIR = 21,
};

struct ValuePlace {
    uint8_t kind;
    int32_t index;          // slot, element or pair index
    StorageHandle elements; // element storage of an Array (kind 3)
    uint8_t* base;          // MemberPair array (kind 21), the elements' address (kind 3), or the
                            // RegexpObject's lastIndex field (kind 5)
    uint16_t const_flag;
    // The container and key behind kinds 3 and 21, so that a place can be found again after
    // code has run that may have moved the container's storage.
    ValueHandle container;
    uint32_t key;           // the pair's key word (kind 21)
};
extern ValuePlace value_ptr;
extern int create_on_assign;

inline void clear_value_ptr() { value_ptr.kind = VALUE_PTR_NONE; value_ptr.const_flag = 0; }

// The address of the value word that the place designates (kinds 3, 10, 11, 21), else null.
// Inline: every assignment and every ++ finds its word.
[[gnu::always_inline]] inline uint32_t* place_word(const ValuePlace& place)
{
    switch (place.kind) {
    case VALUE_PTR_LOCAL: return &locals.slots[place.index].value;
    case VALUE_PTR_GLOBAL: return &globals.slots[place.index].value;
    case VALUE_PTR_ELEMENT: return reinterpret_cast<uint32_t*>(place.base + 4 * place.index);
    case VALUE_PTR_PAIR: return reinterpret_cast<uint32_t*>(place.base + 8 * place.index + 4);
    default: return nullptr;
    }
}
// store_into_place for the kinds without a value word (0, 5 and unknown ones).
void store_into_wordless_place(const ValuePlace& place, ValueHandle value);
// Stores value into the place: kinds 3, 10, 11, 21 take the handle (the caller has added the
// reference the place will own) and release what was there; kind 5 takes the Integer's
// number (a value of another type leaves the field as it was) and gives the reference back
// without freeing the value (a caller that does not return it disposes of it);
// kind 0 stores nothing; another kind raises 2000.
// Inline: every assignment stores.
[[gnu::always_inline]] inline void store_into_place(const ValuePlace& place, ValueHandle value)
{
    uint32_t* word = place_word(place);
    if (!word)
        return store_into_wordless_place(place, value);
    ValueHandle old = load_u32(word);
    store_u32(word, value);
    release_value(old);
}
// Finds the place again from its container and key after code ran in between: false when
// it no longer exists (an element popped, a container no longer of its kind).
bool resolve_place_again(ValuePlace* place);

// The member of an Object (or keyed Array) by a String or name key, as a[key] reads it: the
// String is interned; a missing key is created with create_on_assign, else undefined.
ValueHandle lookup_hash_key(ValueHandle object, ValueHandle key);

// Holds create_on_assign at a value for a scope and puts the previous value back on every
// way out, a raise included.
struct CreateOnAssignScope {
    int saved;
    explicit CreateOnAssignScope(int value) : saved(create_on_assign) { create_on_assign = value; }
    CreateOnAssignScope(const CreateOnAssignScope&) = delete;
    CreateOnAssignScope& operator=(const CreateOnAssignScope&) = delete;
    ~CreateOnAssignScope() { create_on_assign = saved; }
};
