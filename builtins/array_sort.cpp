// Array sort: by the elements' texts or by a script comparator of two parameters. The sort
// runs over a held copy of the element handles, so a comparator that raises or changes the
// array leaves the array sound; the sorted order is stored back only when the sort finishes.
#include "builtins/array_sort.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/run/calls.h"
#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/value_text.h"

namespace {

constexpr int32_t TEXT_BUFFER_BYTES = buffer_size(2048, 32);

// The comparator of the sort running now. A sort started inside a comparator puts the outer
// one back when it ends, so the outer sort goes on with its own comparator.
struct SortComparator {
    ValueHandle function = VALUE_UNDEFINED;
};
SortComparator sort_comparator;

struct ComparatorScope {
    SortComparator saved;
    explicit ComparatorScope(ValueHandle function) : saved(sort_comparator)
    {
        sort_comparator.function = add_ref(function);
    }
    ComparatorScope(const ComparatorScope&) = delete;
    ComparatorScope& operator=(const ComparatorScope&) = delete;
    ~ComparatorScope()
    {
        drop_ref_keep(sort_comparator.function);  // the call's argument: disposed of by the caller
        sort_comparator = saved;
    }
};

// One reference on every element being sorted, taken at the start and given back on every
// way out; the receiver is held too, and stays a temporary if it was one.
class SortSnapshot {
public:
    explicit SortSnapshot(ValueHandle array) : array_(add_ref(array))
    {
        const uint8_t* cell = cell_ptr(array);
        int32_t n = array_count(cell);
        const uint8_t* items = storage_ptr(array_items(cell));
        values.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; i++)
            values.push_back(add_ref(load_u32(items + 4 * i)));
    }
    SortSnapshot(const SortSnapshot&) = delete;
    SortSnapshot& operator=(const SortSnapshot&) = delete;
    ~SortSnapshot()
    {
        for (ValueHandle value : values)
            release_value(value);
        drop_ref_keep(array_);
    }
    std::vector<ValueHandle> values;

private:
    ValueHandle array_;
};

// Runs the comparator on a and b and maps its result: an Integer as it is, a Float by its
// sign (NaN counts as less), anything else 0. No returned value raises 2540.
int32_t call_sort_comparator(ValueHandle a, ValueHandle b)
{
    ValueHandle args[2] = {add_ref(a), add_ref(b)};  // taken over by the call
    ValueHandle result = call_script_function(sort_comparator.function, args, 2, 0);
    if (result == VALUE_UNDEFINED)
        raise_eval_error(ERR_BAD_SORT_COMPARISON);
    int32_t order = 0;
    if (value_type(result) == TYPE_INTEGER) {
        order = integer_value(result);
    } else if (value_type(result) == TYPE_DOUBLE) {
        double d = double_value(result);
        order = d > 0 ? 1 : d == 0 ? 0 : -1;
    }
    free_if_unreferenced(result);
    return order;
}

int32_t compare_by_comparator(ValueHandle a, ValueHandle b) { return call_sort_comparator(a, b); }

// One element of a sort by text: its text (unsigned bytes up to the first NUL or the end)
// and, as a sort entry, the first eight of those bytes as a big-endian number (zeros after
// the text ends) with its position. Two prefixes that differ order the texts as their first
// differing byte does.
struct ElementText {
    const char* text;
    int32_t length;
};
struct TextEntry {
    uint64_t prefix;
    int32_t position;
};

constexpr int32_t PREFIX_BYTES = 8;

uint64_t text_prefix(ElementText t)
{
    uint64_t prefix = 0;
    int32_t i = 0;
    for (; i < PREFIX_BYTES; i++) {
        uint8_t byte = i < t.length ? static_cast<uint8_t>(t.text[i]) : 0;
        if (byte == 0)
            break;
        prefix = prefix << 8 | byte;
    }
    return i == 0 ? 0 : prefix << (8 * (PREFIX_BYTES - i));
}

// Whether entry a comes before entry b: its text first by the unsigned bytes up to the
// first difference or the first NUL (a text that ends first being the smaller; equal
// prefixes holding a zero byte are equal texts), then, for equal texts, its position.
bool entry_before(const TextEntry& a, const TextEntry& b, const std::vector<ElementText>& texts)
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    if ((a.prefix & 0xFF) != 0) {
        ElementText x = texts[a.position];
        ElementText y = texts[b.position];
        for (int32_t i = PREFIX_BYTES;; i++) {
            uint8_t p = i < x.length ? static_cast<uint8_t>(x.text[i]) : 0;
            uint8_t q = i < y.length ? static_cast<uint8_t>(y.text[i]) : 0;
            if (p != q)
                return p < q;
            if (p == 0)
                break;
        }
    }
    return a.position < b.position;
}

std::string element_text(ValueHandle value)
{
    char initial[TEXT_BUFFER_BYTES];
    TextBuilder buffer(initial, sizeof initial);
    int32_t length;
    const char* text = value_to_text(value, &length, buffer);
    return std::string(text, static_cast<size_t>(length));
}

// A bottom-up merge sort of the positions 0 .. n − 1: it reads only inside its two lists
// whatever the comparison answers, which a comparator need not keep consistent.
template <class Compare>
std::vector<int32_t> sort_positions(int32_t n, Compare compare)
{
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; i++)
        order[i] = i;
    std::vector<int32_t> merged(static_cast<size_t>(n));
    for (int64_t width = 1; width < n; width *= 2) {
        for (int64_t low = 0; low < n; low += 2 * width) {
            int64_t middle = low + width < n ? low + width : n;
            int64_t high = low + 2 * width < n ? low + 2 * width : n;
            int64_t i = low, j = middle, k = low;
            while (i < middle && j < high)
                merged[k++] = compare(order[i], order[j]) > 0 ? order[j++] : order[i++];
            while (i < middle)
                merged[k++] = order[i++];
            while (j < high)
                merged[k++] = order[j++];
        }
        order.swap(merged);
    }
    return order;
}

// Replaces the array's elements by the sorted values. The comparator may have changed the
// array meanwhile: its elements then are released and the sorted ones stored in their place.
void store_sorted(ValueHandle array, const std::vector<ValueHandle>& values, const std::vector<int32_t>& order)
{
    auto n = static_cast<int32_t>(order.size());
    for (int32_t i = 0; i < n; i++)
        add_ref(values[order[i]]);
    uint8_t* cell = cell_ptr(array);
    if (array_capacity(cell) < n) {  // never smaller than at the start; kept for safety
        uint8_t* items;
        StorageHandle storage;
        try {
            storage = alloc_storage(4 * (n + 10), &items);
        } catch (...) {
            for (int32_t i = 0; i < n; i++)
                release_value(values[order[i]]);
            throw;
        }
        std::memcpy(items, storage_ptr(array_items(cell)), 4 * static_cast<size_t>(array_count(cell)));
        free_storage(array_items(cell));
        set_array_items(cell, storage);
        set_array_capacity(cell, n + 10);
    }
    std::vector<ValueHandle> previous;
    int32_t count = array_count(cell);
    uint8_t* items = storage_ptr(array_items(cell));
    previous.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; i++)
        previous.push_back(load_u32(items + 4 * i));
    for (int32_t i = 0; i < n; i++)
        store_u32(items + 4 * i, values[order[i]]);
    set_array_count(cell, n);
    for (ValueHandle value : previous)
        release_value(value);
}

// The positions in the order of the elements' texts, equal texts keeping their order: the
// text and then the position order the entries wholly, so the sort gives the one order that
// a stable merge sort by text gives. A String's text is read in place; the other texts are
// made first, in element order, and nothing is allocated in value storage while the texts
// are compared.
std::vector<int32_t> sort_by_text(const std::vector<ValueHandle>& values)
{
    auto n = static_cast<int32_t>(values.size());
    std::vector<std::string> made(static_cast<size_t>(n));  // not moved once filled
    for (int32_t i = 0; i < n; i++)
        if (value_type(values[i]) != TYPE_STRING)
            made[i] = element_text(values[i]);
    std::vector<ElementText> texts(static_cast<size_t>(n));
    std::vector<TextEntry> entries(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; i++) {
        ValueHandle value = values[i];
        if (value_type(value) == TYPE_STRING)
            texts[i] = {string_text(value), string_length(value)};
        else
            texts[i] = {made[i].data(), static_cast<int32_t>(made[i].size())};
        entries[i] = {text_prefix(texts[i]), i};
    }
    std::sort(entries.begin(), entries.end(),
              [&](const TextEntry& a, const TextEntry& b) { return entry_before(a, b, texts); });
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; i++)
        order[i] = entries[i].position;
    return order;
}

}  // namespace

ValueHandle array_sort(const MethodCall& call)
{
    if (call.argc == 1) {
        ValueHandle function = call.args[0];
        if (value_type(function) != TYPE_FUNCTION)
            raise_eval_error(ERR_SORT_NOT_FUNCTION);
        if (function_parameter_count(function) != 2)
            raise_eval_error(ERR_SORT_ARGUMENT_COUNT);
    }
    SortSnapshot snapshot(call.receiver);
    const std::vector<ValueHandle>& values = snapshot.values;
    auto n = static_cast<int32_t>(values.size());
    if (n < 2)
        return call.receiver;
    std::vector<int32_t> order;
    if (call.argc == 1) {
        ComparatorScope scope(call.args[0]);
        order = sort_positions(n, [&](int32_t a, int32_t b) { return compare_by_comparator(values[a], values[b]); });
    } else {
        order = sort_by_text(values);
    }
    store_sorted(call.receiver, values, order);
    return call.receiver;
}
