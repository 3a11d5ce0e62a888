// replace, replaceAll and split with a RegExp, and search, str_match and str_matchAll. Every
// search begins at 0 and goes on where the method's own loop says; lastIndex is never read
// or written. Under option i the folded copy of the receiver is searched and every returned
// text comes from the unfolded copy. Positions count UTF-16 units.
#include "builtins/regexp/pattern_string_methods.h"

#include <utility>
#include <vector>

#include "engine/values/array_building.h"
#include "engine/values/buffer_sizes.h"
#include "builtins/regexp/capture_groups.h"
#include "builtins/regexp/match_result.h"
#include "builtins/regexp/regexp_compiler.h"
#include "builtins/regexp/regexp_matcher.h"
#include "builtins/regexp/regexp_nodes.h"
#include "builtins/regexp/replacement_template.h"
#include "builtins/regexp/subject_units.h"
#include "engine/run/operand_guard.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/value_text.h"
#include "engine/values/text_builder.h"

namespace {

// The receiver converted for one pattern, and the searches of the method's loop.
struct PatternSearch {
    ValueHandle regexp;
    uint8_t options;
    SubjectUnits subject;

    PatternSearch(const MethodCall& call, ValueHandle pattern)
        : regexp(pattern), options(regexp_options(pattern)),
          subject(call.receiver, (options & OPTION_IGNORE_CASE) != 0)
    {
    }
    // The end of the first match from position from, its start in *start; -1 when none
    // (*start is then from, so that no match also reads as no match longer than empty).
    int32_t next(int32_t from, int32_t* start) const
    {
        *start = from;
        int32_t end = regexp_search(subject.searched(), subject.count(), from, regexp, start, options);
        if (end < 0)
            *start = from;
        return end;
    }
    int32_t count() const { return subject.count(); }
    const uint16_t* unfolded() const { return subject.unfolded(); }
};

using UnitRange = std::pair<int32_t, int32_t>;

// A new String (reference count 0) of the unfolded units start .. end.
ValueHandle make_range_string(const PatternSearch& search, int32_t start, int32_t end, std::vector<char>& bytes)
{
    int32_t n = units_to_utf8(search.unfolded(), start, end, bytes);
    return make_string(bytes.data(), n);
}

void append_units(TextBuilder& out, const PatternSearch& search, int32_t start, int32_t end,
                  std::vector<char>& bytes)
{
    int32_t n = units_to_utf8(search.unfolded(), start, end, bytes);
    text_builder_append(out, bytes.data(), n);
}

// A new Array (reference count 0) holding a new String for each range.
ValueHandle make_range_array(const PatternSearch& search, const std::vector<UnitRange>& ranges)
{
    std::vector<char> bytes;
    OperandGuard result(make_empty_array(static_cast<int32_t>(ranges.size())));
    for (const UnitRange& range : ranges)
        append_element(result.value, add_ref(make_range_string(search, range.first, range.second, bytes)));
    return result.take();
}

// The replacement of one match: expanded when the pattern has capture groups, else as written.
void append_replacement(TextBuilder& out, const PatternSearch& search, bool expand, const char* replacement,
                        int32_t replacement_length)
{
    if (expand)
        regexp_expand_replacement(search.regexp, search.unfolded(), search.count(), replacement,
                                  replacement_length, out);
    else
        text_builder_append(out, replacement, replacement_length);
}

bool has_capture_groups(ValueHandle regexp) { return !top_level_captures(regexp).empty(); }

// The pattern of search, str_match and str_matchAll: a RegExp argument itself; any other
// argument's text compiled with no options, held by compiled, which frees it afterwards.
// The compile errors (4790 for an empty text among them) end the run.
ValueHandle pattern_argument(ValueHandle argument, OperandGuard& compiled)
{
    if (value_type(argument) == TYPE_REGEXP)
        return argument;
    char initial[buffer_size(8192, 32)];
    TextBuilder buffer(initial, sizeof initial);
    int32_t length;
    const char* text = value_to_text(argument, &length, buffer);
    SubjectUnits units(text, length, false);
    compiled.replace(regexp_compile(units.searched(), units.count(), 0));
    return compiled.value;
}

}  // namespace

ValueHandle replace_regexp_match(const MethodCall& call, ValueHandle regexp, const char* replacement,
                                 int32_t replacement_length)
{
    PatternSearch search(call, regexp);
    int32_t start;
    int32_t end = search.next(0, &start);
    if (end <= start)
        return call.receiver;  // no match, or an empty one
    std::vector<char> bytes;
    char initial[4096];
    TextBuilder out(initial, sizeof initial);
    append_units(out, search, 0, start, bytes);
    append_replacement(out, search, has_capture_groups(regexp), replacement, replacement_length);
    append_units(out, search, end, search.count(), bytes);
    return make_string(out.text, out.used);
}

ValueHandle replace_regexp_matches(const MethodCall& call, ValueHandle regexp, const char* replacement,
                                   int32_t replacement_length)
{
    if (!(regexp_options(regexp) & OPTION_GLOBAL))
        raise_eval_error(ERR_REPLACE_ALL_NEEDS_GLOBAL);
    PatternSearch search(call, regexp);
    const bool expand = has_capture_groups(regexp);
    std::vector<char> bytes;
    char initial[4096];
    TextBuilder out(initial, sizeof initial);
    int32_t copied = 0;  // the end of the last replaced match
    bool replaced = false;
    for (;;) {
        int32_t start;
        int32_t end = search.next(copied, &start);
        if (end <= start)
            break;  // no match, or an empty one
        append_units(out, search, copied, start, bytes);
        append_replacement(out, search, expand, replacement, replacement_length);
        copied = end;
        replaced = true;
    }
    if (!replaced)
        return call.receiver;
    append_units(out, search, copied, search.count(), bytes);
    return make_string(out.text, out.used);
}

ValueHandle split_by_regexp(const MethodCall& call, ValueHandle regexp, int32_t limit)
{
    PatternSearch search(call, regexp);
    const std::vector<CaptureGroup> groups = top_level_captures(regexp);
    std::vector<UnitRange> pieces;
    auto full = [&pieces, limit] { return static_cast<int64_t>(pieces.size()) >= limit; };
    int32_t p = 0;
    while (!full()) {
        int32_t start;
        int32_t end = search.next(p, &start);
        if (end <= start)
            break;
        pieces.emplace_back(p, start);
        for (size_t g = 0; g < groups.size() && !full(); g++) {
            CaptureSpan span = capture_span(regexp, groups[g].node, search.count());
            pieces.emplace_back(span.start, span.end);
        }
        p = end;
    }
    if (!full())
        pieces.emplace_back(p, search.count());
    return make_range_array(search, pieces);
}

ValueHandle string_search(const MethodCall& call)
{
    OperandGuard compiled(VALUE_UNDEFINED);
    PatternSearch search(call, pattern_argument(call.args[0], compiled));
    int32_t start;
    int32_t end = search.next(0, &start);
    return make_integer(end > start ? start : -1);
}

ValueHandle string_str_match(const MethodCall& call)
{
    if (call.argc == 0) {
        OperandGuard result(make_empty_array(1));
        append_element(result.value, add_ref(make_string("", 0)));
        return result.take();
    }
    OperandGuard compiled(VALUE_UNDEFINED);
    PatternSearch search(call, pattern_argument(call.args[0], compiled));
    if (!(search.options & OPTION_GLOBAL)) {
        int32_t start;
        int32_t end = search.next(0, &start);
        if (end <= start)
            return VALUE_NULL;
        return make_match_result(end, start, search.unfolded(), search.regexp, call.receiver);
    }
    // Empty matches are collected too; the next search starts one unit after one.
    std::vector<UnitRange> matches;
    for (int32_t from = 0;;) {
        int32_t start;
        int32_t end = search.next(from, &start);
        if (end < 0)
            break;
        matches.emplace_back(start, end);
        from = end > start ? end : start + 1;
    }
    if (matches.empty())
        return VALUE_NULL;
    return make_range_array(search, matches);
}

ValueHandle string_str_match_all(const MethodCall& call)
{
    OperandGuard compiled(VALUE_UNDEFINED);
    ValueHandle regexp = pattern_argument(call.args[0], compiled);
    if (regexp == compiled.value)
        set_regexp_options(regexp_record(regexp), regexp_options(regexp) | OPTION_GLOBAL);
    PatternSearch search(call, regexp);
    if (!(search.options & OPTION_GLOBAL))
        raise_eval_error(ERR_MATCH_ALL_BAD_OPTIONS);
    const std::vector<CaptureGroup> groups = top_level_captures(regexp);
    std::vector<std::vector<UnitRange>> entries;
    for (int32_t from = 0;;) {
        int32_t start;
        int32_t end = search.next(from, &start);
        if (end <= start)
            break;
        std::vector<UnitRange> entry{{start, end}};
        for (const CaptureGroup& group : groups) {
            CaptureSpan span = capture_span(regexp, group.node, search.count());
            entry.emplace_back(span.start, span.end);
        }
        entries.push_back(std::move(entry));
        from = end;
    }
    std::vector<char> bytes;
    OperandGuard result(make_empty_array(static_cast<int32_t>(entries.size())));
    for (const std::vector<UnitRange>& entry : entries) {
        if (units_to_utf8(search.unfolded(), entry[0].first, entry[0].second, bytes) == 0)
            raise_eval_error(ERR_MATCH_BAD_MULTIBYTE);
        append_element(result.value, add_ref(make_range_array(search, entry)));
    }
    return result.take();
}
