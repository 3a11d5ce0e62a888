// Expansion of replacement templates: one left-to-right scan of the template that copies
// text and puts each group's text in the place of its placeholder.
#include "builtins/regexp/replacement_template.h"

#include <string>
#include <vector>

#include "builtins/regexp/capture_groups.h"
#include "builtins/regexp/subject_units.h"
#include "engine/values/character_classes.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"

namespace {

constexpr size_t MAX_GROUPS = 128;
constexpr int32_t MAX_PLACEHOLDERS = 255;
constexpr int32_t MAX_NAME_BYTES = 200;

struct GroupText {
    std::string text;
    uint32_t name_id;
};

// The position of the '>' that ends a $<name> whose name starts at from (a '>' after a
// backslash does not count), or -1.
int32_t find_name_end(const char* text, int32_t length, int32_t from)
{
    for (int32_t i = from; i < length; i++)
        if (text[i] == '>' && text[i - 1] != '\\')
            return i;
    return -1;
}

}  // namespace

void regexp_expand_replacement(ValueHandle regexp, const uint16_t* unfolded, int32_t length, const char* text,
                               int32_t text_length, TextBuilder& out)
{
    std::vector<CaptureGroup> captures = top_level_captures(regexp);
    if (captures.size() > MAX_GROUPS)
        raise_eval_error(ERR_BAD_REPLACEMENT_NUMBER);
    std::vector<GroupText> groups;
    std::vector<char> bytes;
    for (const CaptureGroup& capture : captures) {
        CaptureSpan span = capture_span(regexp, capture.node, length);
        int32_t n = units_to_utf8(unfolded, span.start, span.end, bytes);
        groups.push_back({std::string(bytes.data(), static_cast<size_t>(n)), capture.name_id});
    }
    int32_t placeholders = 0;
    auto count_placeholder = [&placeholders] {
        if (++placeholders > MAX_PLACEHOLDERS)
            raise_eval_error(ERR_BAD_REPLACEMENT_COUNT);
    };
    int32_t copied = 0;  // the template bytes before this position are in out
    for (int32_t i = 0; i < text_length; i++) {
        if (text[i] != '$' || (i > 0 && text[i - 1] == '\\') || i + 1 >= text_length)
            continue;
        const GroupText* group = nullptr;
        int32_t after = i;
        if (text[i + 1] == '<') {
            int32_t close = find_name_end(text, text_length, i + 2);
            if (close < 0)
                continue;
            int32_t name_length = close - (i + 2);
            if (name_length > MAX_NAME_BYTES)
                raise_eval_error(ERR_BAD_REPLACEMENT_GROUP);
            uint32_t id = intern_text(text + i + 2, name_length);
            for (const GroupText& g : groups)
                if (g.name_id != 0 && g.name_id == id) {
                    group = &g;
                    break;
                }
            if (!group) {
                i = close;  // a name of no group stays as written
                continue;
            }
            after = close + 1;
        } else if (is_ascii_digit(text[i + 1])) {
            int64_t n = 0;
            for (after = i + 1; after < text_length && is_ascii_digit(text[after]); after++)
                if (n <= static_cast<int64_t>(MAX_GROUPS))  // saturates past any group number
                    n = n * 10 + (text[after] - '0');
            if (n < 1 || n > static_cast<int64_t>(groups.size()))
                raise_eval_error(ERR_BAD_REPLACEMENT_NUMBER);
            group = &groups[static_cast<size_t>(n - 1)];
        } else {
            continue;
        }
        count_placeholder();
        text_builder_append(out, text + copied, i - copied);
        text_builder_append(out, group->text.data(), static_cast<int32_t>(group->text.size()));
        copied = after;
        i = after - 1;
    }
    text_builder_append(out, text + copied, text_length - copied);
}
