// The methods of String values: the STRING_METHODS table, its handler array and the handlers
// that take no pattern. Positions count characters of the character model (utf8_chars.h).
// split, replace and replaceAll with text patterns are here; their RegExp forms and search,
// str_match and str_matchAll are in regexp/pattern_string_methods.cpp.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "engine/values/array_building.h"
#include "builtins/builtin_tables.h"
#include "builtins/regexp/pattern_string_methods.h"
#include "builtins/utf16_text.h"
#include "builtins/utf8_chars.h"
#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/run/operand_guard.h"
#include "engine/values/value_text.h"
#include "engine/values/text_builder.h"

namespace {

constexpr int32_t RESULT_LIMIT = 0x7FFFFFF0;  // the largest byte length a result may have

struct StringText {
    const char* text;
    int32_t length;
    bool ascii = false;  // every byte 1-127: a character is a byte
};
StringText receiver_text(const MethodCall& call)
{
    return {string_text(call.receiver), string_length(call.receiver), string_is_ascii(call.receiver)};
}

// The receiver's character count, the byte offset n characters after offset from, and the
// characters before a byte offset: by the character model, or directly for ASCII text.
int32_t char_count(const StringText& s) { return s.ascii ? s.length : count_utf8_chars(s.text, s.length); }
int32_t char_offset(const StringText& s, int32_t from, int32_t n)
{
    if (!s.ascii)
        return skip_utf8_chars(s.text, s.length, from, n);
    int64_t to = n > 0 ? static_cast<int64_t>(from) + n : from;
    return to < s.length ? static_cast<int32_t>(to) : s.length;
}
int32_t chars_before(const StringText& s, int32_t offset) { return s.ascii ? offset : count_utf8_chars(s.text, offset); }

ValueHandle make_empty_string() { return make_string("", 0); }

// The offset of the first occurrence of needle at or after from, or -1.
int32_t find_bytes(const char* text, int32_t length, int32_t from, const char* needle, int32_t needle_length)
{
    if (from > length)
        return -1;
    const void* found = memmem(text + from, static_cast<size_t>(length - from), needle, static_cast<size_t>(needle_length));
    return found ? static_cast<int32_t>(static_cast<const char*>(found) - text) : -1;
}

bool starts_with_at(const char* text, int32_t length, int32_t at, const char* needle, int32_t needle_length)
{
    return at + needle_length <= length && std::memcmp(text + at, needle, static_cast<size_t>(needle_length)) == 0;
}

// The byte offset of the character that the first argument indexes (0 when it is missing or
// no Integer), or -1 when the index is negative or at or past the end of the text.
int32_t find_utf8_char_at(const StringText& s, const MethodCall& call)
{
    int32_t index = 0;
    if (call.argc > 0 && value_type(call.args[0]) == TYPE_INTEGER)
        index = integer_value(call.args[0]);
    if (index < 0)
        return -1;
    int32_t offset = char_offset(s, 0, index);
    if (offset >= s.length || s.text[offset] == 0)
        return -1;
    return offset;
}

// A new String of count characters from character start (a negative start counts as 0); the
// walk ends at the end of the text.
ValueHandle make_string_from_char_range(const StringText& s, int32_t start, int32_t count)
{
    int32_t from = char_offset(s, 0, start < 0 ? 0 : start);
    int32_t to = char_offset(s, from, count);
    return make_string(s.text + from, to - from);
}

// A position argument taken as a number: an Integer, or a Float rounded down; negative
// counts as 0. False for any other kind.
bool read_position_number(ValueHandle value, int32_t* out)
{
    double x;
    if (value_type(value) == TYPE_INTEGER)
        x = integer_value(value);
    else if (value_type(value) == TYPE_DOUBLE)
        x = std::floor(double_value(value));
    else
        return false;
    *out = !(x > 0) ? 0 : x > 2147483647.0 ? 2147483647 : static_cast<int32_t>(x);
    return true;
}

int32_t clamp_to(int32_t x, int32_t low, int32_t high) { return x < low ? low : x > high ? high : x; }

ValueHandle string_char_at(const MethodCall& call)
{
    StringText s = receiver_text(call);
    int32_t offset = find_utf8_char_at(s, call);
    if (offset < 0)
        return make_empty_string();
    return make_string(s.text + offset, utf8_char_length_at(s.text, s.length, offset));
}

ValueHandle string_char_code_at(const MethodCall& call)
{
    StringText s = receiver_text(call);
    int32_t offset = find_utf8_char_at(s, call);
    if (offset < 0)
        return VALUE_NAN;
    uint16_t units[2];
    MultiToWide(s.text + offset, utf8_char_length_at(s.text, s.length, offset), units, 1);
    return make_integer(units[0]);
}

// The receiver's text followed by each argument's unquoted text.
ValueHandle string_concat(const MethodCall& call)
{
    char initial[buffer_size(8192, 32)];
    TextBuilder text(initial, sizeof initial);
    append_value_text(call.receiver, text, 0);
    for (int32_t i = 0; i < call.argc; i++)
        append_value_text(call.args[i], text, 0);
    return make_string(text.text, text.used);
}

// The search text of indexOf and lastIndexOf, the position and the character count.
struct SearchSetup {
    char initial[buffer_size(8192, 32)];
    TextBuilder buffer{initial, sizeof initial};
    const char* needle;
    int32_t needle_length;
};

ValueHandle string_index_of(const MethodCall& call)
{
    SearchSetup search;
    search.needle = value_to_text(call.args[0], &search.needle_length, search.buffer);
    StringText s = receiver_text(call);
    int32_t n = char_count(s);
    int32_t position = 0;
    if (call.argc > 1) {
        if (value_type(call.args[1]) != TYPE_INTEGER)
            raise_eval_error(ERR_INDEX_OF_NOT_INTEGER);
        position = clamp_to(integer_value(call.args[1]), 0, n);
    }
    if (search.needle_length == 0)
        return make_integer(position);
    if (n - position < count_utf8_chars(search.needle, search.needle_length))
        return make_integer(-1);
    int32_t from = char_offset(s, 0, position);
    int32_t found = find_bytes(s.text, s.length, from, search.needle, search.needle_length);
    return make_integer(found < 0 ? -1 : chars_before(s, found));
}

// Occurrences are found left to right without overlapping; the last that begins at or
// before the position wins.
ValueHandle string_last_index_of(const MethodCall& call)
{
    SearchSetup search;
    search.needle = value_to_text(call.args[0], &search.needle_length, search.buffer);
    StringText s = receiver_text(call);
    int32_t n = char_count(s);
    int32_t position = n;
    if (call.argc > 1) {
        if (value_type(call.args[1]) != TYPE_INTEGER)
            raise_eval_error(ERR_LAST_INDEX_OF_NOT_INTEGER);
        position = clamp_to(integer_value(call.args[1]), 0, n);
    }
    if (search.needle_length == 0)
        return make_integer(position);
    int32_t best = -1;
    int32_t from = 0;
    int32_t walked = 0;  // the character walk resumes where the previous count stopped
    int32_t index = 0;
    for (;;) {
        int32_t found = find_bytes(s.text, s.length, from, search.needle, search.needle_length);
        if (found < 0)
            break;
        for (; walked < found && walked < s.length && s.text[walked] != 0; index++)
            walked += utf8_char_length(static_cast<uint8_t>(s.text[walked]));
        if (index > position)
            break;
        best = index;
        from = found + search.needle_length;
    }
    return make_integer(best);
}

// Copies the text up to its length or a NUL byte with the ASCII letters from..from+25
// moved by shift.
ValueHandle make_case_copy(const MethodCall& call, char from, int shift)
{
    StringText s = receiver_text(call);
    char initial[buffer_size(4096, 16)];
    TextBuilder copy(initial, sizeof initial);
    text_builder_reserve(copy, s.length);
    int32_t n = 0;
    for (; n < s.length && s.text[n] != 0; n++) {
        char c = s.text[n];
        copy.text[n] = c >= from && c <= from + 25 ? static_cast<char>(c + shift) : c;
    }
    return make_string(copy.text, n);
}
ValueHandle string_to_upper_case(const MethodCall& call) { return make_case_copy(call, 'a', 'A' - 'a'); }
ValueHandle string_to_lower_case(const MethodCall& call) { return make_case_copy(call, 'A', 'a' - 'A'); }

// substr(start[, length]) never raises: arguments of another kind count as 0.
ValueHandle string_substr(const MethodCall& call)
{
    StringText s = receiver_text(call);
    int32_t n = char_count(s);
    int32_t length = n;
    if (call.argc > 1)
        length = value_type(call.args[1]) == TYPE_INTEGER ? std::min(integer_value(call.args[1]), n) : 0;
    int32_t start = 0;
    if (value_type(call.args[0]) == TYPE_INTEGER) {
        start = integer_value(call.args[0]);
        if (start < 0)
            start += n;  // may stay negative: the range then starts at 0
        if (start > n)
            start = n;
    }
    int64_t count = static_cast<int64_t>(start) + length > n ? n - start : length;
    if (count <= 0)
        return make_empty_string();
    return make_string_from_char_range(s, start, static_cast<int32_t>(count));
}

// substring(start[, end]) never raises: positions are clamped, other kinds count as 0.
ValueHandle string_substring(const MethodCall& call)
{
    StringText s = receiver_text(call);
    int32_t n = char_count(s);
    auto position = [n](ValueHandle v) {
        return value_type(v) == TYPE_INTEGER ? clamp_to(integer_value(v), 0, n) : 0;
    };
    int32_t a = position(call.args[0]);
    int32_t b = call.argc > 1 ? position(call.args[1]) : n;
    if (a == b)
        return make_empty_string();
    return make_string_from_char_range(s, std::min(a, b), std::abs(a - b));
}

ValueHandle string_slice(const MethodCall& call)
{
    StringText s = receiver_text(call);
    int32_t n = char_count(s);
    int32_t end = n;
    if (call.argc > 1) {
        if (value_type(call.args[1]) != TYPE_INTEGER)
            raise_eval_error(ERR_SLICE_END_NOT_INTEGER);
        end = std::min(integer_value(call.args[1]), n);
    }
    if (value_type(call.args[0]) != TYPE_INTEGER)
        raise_eval_error(ERR_SLICE_START_NOT_INTEGER);
    int64_t start = integer_value(call.args[0]);
    if (start < 0)
        start = std::max<int64_t>(start + n, 0);
    int64_t stop = end < 0 ? static_cast<int64_t>(end) + n : end;
    if (stop - start <= 0)
        return make_empty_string();
    return make_string_from_char_range(s, static_cast<int32_t>(start), static_cast<int32_t>(stop - start));
}

// The receiver padded to target characters with whole copies of the pad text and then its
// first characters; the receiver itself when it is long enough.
ValueHandle pad_string(const MethodCall& call, ErrorId count_error, ErrorId kind_error, bool at_end)
{
    if (value_type(call.args[0]) != TYPE_INTEGER)
        raise_eval_row(count_error);
    StringText pad{" ", 1};
    int32_t pad_chars = 1;
    if (call.argc > 1) {
        if (value_type(call.args[1]) != TYPE_STRING)
            raise_eval_row(kind_error);
        StringText given{string_text(call.args[1]), string_length(call.args[1])};
        int32_t given_chars = count_utf8_chars(given.text, given.length);
        if (given_chars > 0) {  // the characters before a NUL; none at all: blank as for ""
            pad = {given.text, skip_utf8_chars(given.text, given.length, 0, given_chars)};
            pad_chars = given_chars;
        }
    }
    StringText s = receiver_text(call);
    int32_t n = char_count(s);
    int32_t target = integer_value(call.args[0]);
    if (n >= target)
        return call.receiver;
    int32_t fill = target - n;
    int32_t whole = fill / pad_chars;
    int32_t part_bytes = skip_utf8_chars(pad.text, pad.length, 0, fill % pad_chars);
    int64_t total = s.length + static_cast<int64_t>(whole) * pad.length + part_bytes;
    if (total > RESULT_LIMIT)
        raise_no_memory();
    char initial[buffer_size(8192, 16)];
    TextBuilder text(initial, sizeof initial);
    text_builder_reserve(text, static_cast<int32_t>(total));
    if (at_end)
        text_builder_append(text, s.text, s.length);
    for (int32_t i = 0; i < whole; i++)
        text_builder_append(text, pad.text, pad.length);
    text_builder_append(text, pad.text, part_bytes);
    if (!at_end)
        text_builder_append(text, s.text, s.length);
    return make_string(text.text, text.used);
}
ValueHandle string_pad_end(const MethodCall& call)
{
    return pad_string(call, ERR_PAD_END_NOT_INTEGER, ERR_PAD_END_NOT_STRING, true);
}
ValueHandle string_pad_start(const MethodCall& call)
{
    return pad_string(call, ERR_PAD_START_NOT_INTEGER, ERR_PAD_START_NOT_STRING, false);
}

// The search String of includes, startsWith and endsWith, checked after the position.
StringText search_string_argument(const MethodCall& call, ErrorId error)
{
    if (value_type(call.args[0]) != TYPE_STRING)
        raise_eval_row(error);
    return {string_text(call.args[0]), string_length(call.args[0])};
}

ValueHandle string_includes(const MethodCall& call)
{
    int32_t position = 0;
    if (call.argc > 1 && !read_position_number(call.args[1], &position))
        raise_eval_error(ERR_INCLUDES_NOT_NUMBER);
    StringText search = search_string_argument(call, ERR_INCLUDES_NOT_STRING);
    if (search.length == 0)
        return VALUE_TRUE;
    StringText s = receiver_text(call);
    int32_t from = char_offset(s, 0, position);
    return find_bytes(s.text, s.length, from, search.text, search.length) >= 0 ? VALUE_TRUE : VALUE_FALSE;
}

ValueHandle string_starts_with(const MethodCall& call)
{
    int32_t position = 0;
    if (call.argc > 1 && !read_position_number(call.args[1], &position))
        raise_eval_error(ERR_STARTS_WITH_NOT_NUMBER);
    StringText search = search_string_argument(call, ERR_STARTS_WITH_NOT_STRING);
    if (search.length == 0)
        return VALUE_TRUE;
    StringText s = receiver_text(call);
    int32_t at = char_offset(s, 0, position);
    return starts_with_at(s.text, s.length, at, search.text, search.length) ? VALUE_TRUE : VALUE_FALSE;
}

// endsWith takes a position of another kind as 0.
ValueHandle string_ends_with(const MethodCall& call)
{
    StringText s = receiver_text(call);
    int32_t n = char_count(s);
    int32_t end = n;
    if (call.argc > 1 && !read_position_number(call.args[1], &end))
        end = 0;
    StringText search = search_string_argument(call, ERR_ENDS_WITH_NOT_STRING);
    if (search.length == 0)
        return VALUE_TRUE;
    end = std::min(end, n);
    int32_t k = count_utf8_chars(search.text, search.length);
    if (end < k)
        return VALUE_FALSE;
    int32_t at = char_offset(s, 0, end - k);
    return starts_with_at(s.text, s.length, at, search.text, search.length) ? VALUE_TRUE : VALUE_FALSE;
}

[[noreturn]] ValueHandle string_locale_compare(const MethodCall&)
{
    raise_eval_error(ERR_NO_LOCALE_COMPARE);
}

ValueHandle string_repeat(const MethodCall& call)
{
    double x;
    if (value_type(call.args[0]) == TYPE_INTEGER)
        x = integer_value(call.args[0]);
    else if (value_type(call.args[0]) == TYPE_DOUBLE)
        x = std::floor(double_value(call.args[0]));
    else
        raise_eval_error(ERR_REPEAT_NOT_NUMBER);
    if (x < 0)
        raise_eval_error(ERR_REPEAT_NEGATIVE);
    StringText s = receiver_text(call);
    if (!(x >= 1) || s.length == 0)
        return make_empty_string();  // NaN repeats no time
    if (x * s.length > RESULT_LIMIT)
        raise_no_memory();
    auto count = static_cast<int32_t>(x);
    char initial[buffer_size(4096, 16)];
    TextBuilder text(initial, sizeof initial);
    text_builder_reserve(text, count * s.length);
    for (int32_t i = 0; i < count; i++)
        text_builder_append(text, s.text, s.length);
    return make_string(text.text, text.used);
}

bool is_trim_blank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

struct TrimSpan {
    int32_t start;
    int32_t end;
};
TrimSpan scan_trim_start(const StringText& s)
{
    int32_t i = 0;
    while (i < s.length && is_trim_blank(s.text[i]))
        i++;
    return {i, s.length};
}
TrimSpan scan_trim_end(const StringText& s)
{
    int32_t end = s.length;
    while (end > 0 && is_trim_blank(s.text[end - 1]))
        end--;
    return {0, end};
}
TrimSpan scan_trim_both(const StringText& s)
{
    TrimSpan span = scan_trim_start(s);
    while (span.end > span.start && is_trim_blank(s.text[span.end - 1]))
        span.end--;
    return span;
}

// A temporary receiver is trimmed in its own storage and handed back; a held one is copied.
ValueHandle apply_trim(const MethodCall& call, TrimSpan (*scan)(const StringText&))
{
    StringText s = receiver_text(call);
    TrimSpan span = scan(s);
    int32_t length = span.end - span.start;
    if (ref_count(call.receiver) != 0)
        return make_string(s.text + span.start, length);
    char* text = string_text(call.receiver);
    std::memmove(text, text + span.start, static_cast<size_t>(length));
    text[length] = 0;
    set_string_length(call.receiver, length);
    forget_string_text_facts(call.receiver);
    return call.receiver;
}
ValueHandle string_trim(const MethodCall& call) { return apply_trim(call, scan_trim_both); }
ValueHandle string_trim_start(const MethodCall& call) { return apply_trim(call, scan_trim_start); }
ValueHandle string_trim_end(const MethodCall& call) { return apply_trim(call, scan_trim_end); }

// The pieces of split with a text separator: each piece's byte start and length.
struct SplitPiece {
    int32_t start;
    int32_t length;
};
// Finds at most limit pieces (all when pieces is null) and returns how many there are. An
// empty separator gives one piece per character and no rest.
int32_t find_split_pieces(const StringText& s, const char* separator, int32_t separator_length, int32_t limit,
                          SplitPiece* pieces)
{
    int32_t count = 0;
    if (separator_length == 0) {
        for (int32_t i = 0; i < s.length && count < limit; count++) {
            int32_t n = utf8_char_length_at(s.text, s.length, i);
            if (pieces)
                pieces[count] = {i, n};
            i += n;
        }
        return count;
    }
    int32_t from = 0;
    while (count < limit) {
        int32_t found = find_bytes(s.text, s.length, from, separator, separator_length);
        int32_t end = found < 0 ? s.length : found;
        if (pieces)
            pieces[count] = {from, end - from};
        count++;
        if (found < 0)
            break;
        from = found + separator_length;
    }
    return count;
}

// split([separator[, limit]]): a RegExp separator splits at its matches, any other is taken
// as its text.
ValueHandle string_split(const MethodCall& call)
{
    StringText s = receiver_text(call);
    if (call.argc == 0) {
        OperandGuard result(make_empty_array(1));
        append_element(result.value, add_ref(make_string(s.text, s.length)));
        return result.take();
    }
    int32_t limit = 16777215;
    if (call.argc > 1) {
        if (value_type(call.args[1]) != TYPE_INTEGER)
            raise_eval_error(ERR_SPLIT_LIMIT_NOT_INTEGER);
        limit = integer_value(call.args[1]);
    }
    if (limit <= 0)
        return make_empty_array(0);
    if (value_type(call.args[0]) == TYPE_REGEXP)
        return split_by_regexp(call, call.args[0], limit);
    char initial[buffer_size(8192, 32)];
    TextBuilder buffer(initial, sizeof initial);
    int32_t separator_length;
    const char* separator = value_to_text(call.args[0], &separator_length, buffer);
    int32_t count = find_split_pieces(s, separator, separator_length, limit, nullptr);
    std::vector<SplitPiece> pieces(static_cast<size_t>(count));
    find_split_pieces(s, separator, separator_length, limit, pieces.data());
    OperandGuard result(make_empty_array(count));
    for (const SplitPiece& piece : pieces)
        append_element(result.value, add_ref(make_string(s.text + piece.start, piece.length)));
    return result.take();
}

// The replacement of replace and replaceAll, checked before the pattern; a pattern neither
// String nor RegExp raises pattern_error.
StringText replace_arguments(const MethodCall& call, ErrorId replacement_error, ErrorId pattern_error)
{
    if (value_type(call.args[1]) != TYPE_STRING)
        raise_eval_row(replacement_error);
    int type = value_type(call.args[0]);
    if (type != TYPE_STRING && type != TYPE_REGEXP)
        raise_eval_row(pattern_error);
    return {string_text(call.args[1]), string_length(call.args[1])};
}

// The first occurrence of a text pattern replaced as written, or the first match of a
// RegExp; the receiver when there is none.
ValueHandle string_replace(const MethodCall& call)
{
    StringText replacement = replace_arguments(call, ERR_REPLACEMENT_NOT_STRING, ERR_REPLACE_PATTERN_NOT_STRING);
    if (value_type(call.args[0]) == TYPE_REGEXP)
        return replace_regexp_match(call, call.args[0], replacement.text, replacement.length);
    StringText pattern{string_text(call.args[0]), string_length(call.args[0])};
    StringText s = receiver_text(call);
    int32_t found = find_bytes(s.text, s.length, 0, pattern.text, pattern.length);
    if (found < 0)
        return call.receiver;
    char initial[buffer_size(4096, 16)];
    TextBuilder text(initial, sizeof initial);
    text_builder_append(text, s.text, found);
    text_builder_append(text, replacement.text, replacement.length);
    int32_t after = found + pattern.length;
    text_builder_append(text, s.text + after, s.length - after);
    return make_string(text.text, text.used);
}

// Every occurrence of a text pattern, left to right without overlapping, replaced as
// written (the receiver when there is none or the pattern is empty), or every match of a
// RegExp with option g.
ValueHandle string_replace_all(const MethodCall& call)
{
    StringText replacement =
        replace_arguments(call, ERR_REPLACE_ALL_REPLACEMENT_NOT_STRING, ERR_REPLACE_ALL_PATTERN_NOT_STRING);
    if (value_type(call.args[0]) == TYPE_REGEXP)
        return replace_regexp_matches(call, call.args[0], replacement.text, replacement.length);
    StringText pattern{string_text(call.args[0]), string_length(call.args[0])};
    StringText s = receiver_text(call);
    int32_t found = pattern.length == 0 ? -1 : find_bytes(s.text, s.length, 0, pattern.text, pattern.length);
    if (found < 0)
        return call.receiver;
    char initial[buffer_size(4096, 16)];
    TextBuilder text(initial, sizeof initial);
    int32_t from = 0;
    while (found >= 0) {
        text_builder_append(text, s.text + from, found - from);
        text_builder_append(text, replacement.text, replacement.length);
        from = found + pattern.length;
        found = find_bytes(s.text, s.length, from, pattern.text, pattern.length);
    }
    text_builder_append(text, s.text + from, s.length - from);
    return make_string(text.text, text.used);
}

// Fourteen-byte columns; handler i serves column i.
constexpr char STRING_METHOD_NAMES[] =
    "charAt        "   // 0
    "charCodeAt    "   // 1
    "concat        "   // 2
    "indexOf       "   // 3
    "lastIndexOf   "   // 4
    "toUpperCase   "   // 5
    "toLowerCase   "   // 6
    "substr        "   // 7
    "substring     "   // 8
    "split         "   // 9
    "slice         "   // 10
    "replace       "   // 11
    "replaceAll    "   // 12
    "includes      "   // 13
    "localeCompare "   // 14
    "padEnd        "   // 15
    "padStart      "   // 16
    "repeat        "   // 17
    "startsWith    "   // 18
    "trim          "   // 19
    "trimStart     "   // 20
    "trimEnd       "   // 21
    "endsWith      "   // 22
    "search        "   // 23
    "str_match     "   // 24
    "str_matchAll  "   // 25
    "trimLeft      "   // 26
    "trimRight     ";  // 27
constexpr uint8_t STRING_METHOD_COUNTS[] = {
    '0', '0', '1', '1', '1', 0, 0, '1', '1', '0', '1', 2, 2, '1',
    '1', '1', '1', 1, '1', 0, 0, 0, '1', 1, '0', 1, 0, 0,
};
constexpr uint8_t STRING_METHOD_MAXIMA[] = {
    '1', '1', 'N', '2', '2', 'N', 'N', '2', '2', '2', '2', 'N', 'N', '2',
    '3', '2', '2', 'N', '2', 'N', 'N', 'N', '2', 'N', '1', 'N', 'N', 'N',
};
constexpr MethodHandler STRING_METHOD_HANDLERS[] = {
    string_char_at, string_char_code_at, string_concat, string_index_of,
    string_last_index_of, string_to_upper_case, string_to_lower_case, string_substr,
    string_substring, string_split, string_slice, string_replace,
    string_replace_all, string_includes, string_locale_compare, string_pad_end,
    string_pad_start, string_repeat, string_starts_with, string_trim,
    string_trim_start, string_trim_end, string_ends_with, string_search,
    string_str_match, string_str_match_all, string_trim_start, string_trim_end,
};
static_assert(sizeof STRING_METHOD_NAMES - 1 == 14 * std::size(STRING_METHOD_HANDLERS));
static_assert(std::size(STRING_METHOD_COUNTS) == std::size(STRING_METHOD_HANDLERS));
static_assert(std::size(STRING_METHOD_MAXIMA) == std::size(STRING_METHOD_HANDLERS));

}  // namespace

const BuiltinMethodTable STRING_METHODS = {
    STRING_METHOD_NAMES, 14, STRING_METHOD_COUNTS, STRING_METHOD_MAXIMA, STRING_METHOD_HANDLERS,
    static_cast<int32_t>(std::size(STRING_METHOD_HANDLERS)), ERR_BAD_STRING_METHOD, ERR_STRING_METHOD_ARGUMENT_COUNT,
    ERR_STRING_METHOD_TOO_MANY_ARGUMENTS,
};
