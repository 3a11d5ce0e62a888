// Subjects for the matcher: a String converted to UTF-16 units, folded under option i.
#include "builtins/regexp/subject_units.h"

#include "builtins/utf16_text.h"

SubjectUnits::SubjectUnits(ValueHandle string, bool fold)
    : SubjectUnits(string_text(string), string_length(string), fold)
{
}

SubjectUnits::SubjectUnits(const char* text, int32_t bytes, bool fold) : fold_(fold)
{
    plain_.assign(static_cast<size_t>(bytes) + 3, 0);
    count_ = bytes == 0 ? 0 : MultiToWide(text, bytes, plain_.data() + 1, bytes);
    plain_[static_cast<size_t>(count_) + 1] = 0;
    if (!fold)
        return;
    folded_.assign(plain_.begin(), plain_.begin() + count_ + 2);
    for (uint16_t& u : folded_)
        if (u >= 'a' && u <= 'z')
            u = static_cast<uint16_t>(u - 'a' + 'A');
}

int32_t units_to_utf8(const uint16_t* units, int32_t start, int32_t end, std::vector<char>& text)
{
    if (end <= start) {
        text.assign(1, 0);
        return 0;
    }
    int32_t size = 3 * (end - start) + 1;
    text.resize(static_cast<size_t>(size) + 3);
    return convert_utf16_to_utf8(units + start, end - start, text.data(), size);
}
