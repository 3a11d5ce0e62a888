// make_match_result: the keyed Arrays that exec and match return for a match, built from
// the search positions, the capture positions kept in the pattern's nodes and the unfolded
// subject. The search itself is in regexp_matcher.cpp.
#include "builtins/regexp/match_result.h"

#include <cstring>
#include <vector>

#include "builtins/regexp/capture_groups.h"
#include "builtins/regexp/regexp_nodes.h"
#include "builtins/regexp/subject_units.h"
#include "builtins/utf16_text.h"
#include "engine/values/array_building.h"
#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"
#include "engine/run/operand_guard.h"

namespace {

// A new keyed Array with room for n pairs, all zero (keys and values undefined).
ValueHandle make_keyed_pairs(int32_t n, uint8_t** pairs)
{
    StorageHandle storage = alloc_storage(8 * (n + 10), pairs);
    std::memset(*pairs, 0, 8 * static_cast<size_t>(n + 10));
    ValueHandle keyed;
    uint8_t* cell = alloc_cell(TYPE_KEYED, &keyed, 0);
    set_keyed_pairs(cell, storage);
    set_keyed_capacity(cell, n + 10);
    return keyed;
}

// Stores pair i of a keyed Array and counts it, so that freeing the Array part way frees
// what has been stored (the pairs not yet filled are zero, undefined keys and values). value already carries the reference the Array keeps.
void set_pair(ValueHandle keyed, int32_t i, ValueHandle key, ValueHandle value)
{
    uint8_t* cell = cell_ptr(keyed);
    uint8_t* pair = storage_ptr(keyed_pairs(cell)) + 8 * i;
    set_pair_key(pair, 0, key);
    set_pair_value(pair, 0, value);
    if (keyed_count(cell) <= i)
        set_keyed_count(cell, i + 1);
}

// The UTF-8 text of units start .. end - 1 as a new String with count 1.
ValueHandle make_range_text(const uint16_t* units, int32_t start, int32_t end, std::vector<char>& buffer)
{
    int32_t length = units_to_utf8(units, start, end, buffer);
    if (length <= 0 && end > start)
        raise_eval_error(ERR_MATCH_BAD_ENCODING);
    return add_ref(make_string(buffer.data(), length));
}

// The units before the 0 unit that ends the subject (a subject holds no 0 units).
int32_t count_units(const uint16_t* units)
{
    int32_t n = 0;
    while (units[n] != 0)
        n++;
    return n;
}

}  // namespace

ValueHandle make_index_pair(int32_t a, int32_t b)
{
    ValueHandle pair = make_empty_array(2);
    OperandGuard owner(pair);
    append_element(pair, add_ref(make_integer(a)));
    append_element(pair, add_ref(make_integer(b)));
    return owner.take();
}

ValueHandle make_match_result(int32_t end, int32_t start, const uint16_t* units, ValueHandle regexp,
                              ValueHandle subject)
{
    // The text buffer and the capture list are kept for the next result (no script code runs
    // while a result is built, so one of each serves every call).
    static std::vector<char> buffer;
    static std::vector<CaptureGroup> captures;
    ValueHandle matched = make_range_text(units, start, end, buffer);
    OperandGuard matched_owner(matched);  // until the MatchResult holds it

    collect_top_level_captures(regexp, captures);
    // The captures of this search lie within the match; only a position past its end needs
    // the subject's length (counted from the match end) to be kept within the subject.
    int32_t length = end;
    for (const CaptureGroup& capture : captures)
        if (capture_end(read_regexp_node(regexp_items(regexp), capture.node)) > end) {
            length = end + count_units(units + end);
            break;
        }
    const int32_t n = static_cast<int32_t>(captures.size());
    int32_t named = 0;
    for (const CaptureGroup& capture : captures)
        named += capture.name_id != 0;

    uint8_t* pairs;
    ValueHandle result = make_keyed_pairs(n + 4, &pairs);
    OperandGuard result_owner(result);
    ValueHandle indices = make_keyed_pairs(n + 3, &pairs);
    OperandGuard indices_owner(indices);
    set_pair(indices, 0, make_index_key(0), add_ref(make_index_pair(start, end)));
    set_pair(result, 0, make_index_key(0), matched_owner.take());
    set_pair(result, 1, ID_INDEX, add_ref(make_integer(start)));
    set_pair(result, 2, ID_INPUT, add_ref(subject));
    set_pair(result, 3, ID_INDICES, add_ref(indices_owner.take()));

    ValueHandle groups = VALUE_UNDEFINED;
    if (named > 0) {
        groups = add_ref(make_keyed_pairs(named, &pairs));
        set_pair(indices, n + 1, ID_GROUPS, groups);  // placed early so the indices own it
    }
    int32_t g = 0;
    for (int32_t k = 1; k <= n; k++) {
        // A capture the search did not reach keeps positions of an earlier subject: they
        // are kept within this one so that no text is read past its end.
        const CaptureGroup& capture = captures[static_cast<size_t>(k - 1)];
        CaptureSpan span = capture_span(regexp, capture.node, length);
        ValueHandle text = make_range_text(units, span.start, span.end, buffer);
        set_pair(result, 3 + k, make_index_key(static_cast<uint32_t>(k)), text);
        set_pair(indices, k, make_index_key(static_cast<uint32_t>(k)), add_ref(make_index_pair(span.start, span.end)));
        if (capture.name_id != 0)
            set_pair(groups, g++, capture.name_id, add_ref(text));
    }
    if (named == 0)
        set_pair(indices, n + 1, ID_GROUPS, VALUE_UNDEFINED);
    set_pair(indices, n + 2, ID_LENGTH, add_ref(make_integer(n + 1)));
    return result_owner.take();
}
