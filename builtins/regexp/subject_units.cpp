// Subjects for the matcher: a text converted to UTF-16 units, folded under option i, with
// the last String's conversion kept for the next search of the same bytes.
#include "builtins/regexp/subject_units.h"

#include <cstring>

#include "builtins/utf16_text.h"
#include "engine/values/cell_layouts.h"

namespace {

// Whether a byte or unit is 1 .. 127: ASCII other than 0, which is its own unit and byte.
template <class T>
bool is_plain_ascii(T c)
{
    return static_cast<uint32_t>(c) - 1 < 0x7F;
}

// Units of text with a 0 unit on each side; returns the count. A text of plain ASCII bytes
// is copied unit by unit, as MultiToWide converts each of them.
int32_t convert(const char* text, int32_t bytes, std::vector<uint16_t>& units)
{
    units.assign(static_cast<size_t>(bytes) + 3, 0);
    const auto* b = reinterpret_cast<const uint8_t*>(text);
    uint16_t* out = units.data() + 1;
    int32_t i = 0;
    while (i < bytes && is_plain_ascii(b[i])) {
        out[i] = b[i];
        i++;
    }
    int32_t count = i == bytes ? bytes : MultiToWide(text, bytes, out, bytes);
    units[static_cast<size_t>(count) + 1] = 0;
    return count;
}

void fold(const std::vector<uint16_t>& plain, int32_t count, std::vector<uint16_t>& folded)
{
    folded.assign(plain.begin(), plain.begin() + count + 2);
    for (uint16_t& u : folded)
        if (u >= 'a' && u <= 'z')
            u = static_cast<uint16_t>(u - 'a' + 'A');
}

// The last String converted: a copy of its bytes, its units, and their folded copy once
// one was asked for. The bytes say whether it can be reused, since a handle is reused by a
// later String once the earlier one is freed; the same handle whose cell still has the
// STRING_KEPT_UNITS fact (a new cell starts without it, a text changed in place forgets it)
// says so without comparing them.
struct KeptConversion {
    ValueHandle string = 0;
    std::vector<char> bytes;
    std::vector<uint16_t> plain;
    std::vector<uint16_t> folded;
    int32_t count = 0;
    bool valid = false;
    bool has_folded = false;
};
KeptConversion kept;

bool kept_holds(const char* text, int32_t bytes)
{
    return kept.valid && static_cast<int32_t>(kept.bytes.size()) == bytes &&
           (bytes == 0 || std::memcmp(kept.bytes.data(), text, static_cast<size_t>(bytes)) == 0);
}

}  // namespace

SubjectUnits::SubjectUnits(ValueHandle string, bool folding)
{
    const char* text = string_text(string);
    int32_t bytes = string_length(string);
    uint8_t* cell = cell_ptr(string);
    bool same_string = kept.valid && kept.string == string && (string_text_facts(cell) & STRING_KEPT_UNITS);
    if (!same_string && !kept_holds(text, bytes)) {
        kept.valid = false;  // a conversion that raises leaves nothing kept
        kept.count = convert(text, bytes, kept.plain);
        kept.bytes.assign(text, text + bytes);
        kept.has_folded = false;
        kept.valid = true;
    }
    kept.string = string;
    set_string_text_facts(cell, string_text_facts(cell) | STRING_KEPT_UNITS);
    if (folding && !kept.has_folded) {
        fold(kept.plain, kept.count, kept.folded);
        kept.has_folded = true;
    }
    count_ = kept.count;
    unfolded_ = kept.plain.data() + 1;
    searched_ = folding ? kept.folded.data() + 1 : unfolded_;
}

SubjectUnits::SubjectUnits(const char* text, int32_t bytes, bool folding)
{
    count_ = convert(text, bytes, plain_);
    if (folding)
        fold(plain_, count_, folded_);
    unfolded_ = plain_.data() + 1;
    searched_ = folding ? folded_.data() + 1 : unfolded_;
}

int32_t units_to_utf8(const uint16_t* units, int32_t start, int32_t end, std::vector<char>& text)
{
    if (end <= start) {
        text.assign(1, 0);
        return 0;
    }
    int32_t size = 3 * (end - start) + 1;
    text.resize(static_cast<size_t>(size) + 3);
    // Plain ASCII units are their own bytes; the conversion goes on from the first other one.
    char* out = text.data();
    int32_t i = 0;
    while (i < end - start && is_plain_ascii(units[start + i])) {
        out[i] = static_cast<char>(units[start + i]);
        i++;
    }
    if (i == end - start) {
        out[i] = 0;
        return i;
    }
    return i + convert_utf16_to_utf8(units + start + i, end - start - i, out + i, size - i);
}
