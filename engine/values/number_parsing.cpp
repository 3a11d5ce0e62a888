// parseInt and parseFloat over the text of any value: Strings are read as they are (their
// first 4095 bytes), other values through their value text; blanks and tabs around the
// number are skipped.
#include "engine/values/number_parsing.h"

#include <cstdlib>
#include <cstring>

#include "engine/values/cell_layouts.h"
#include "engine/values/value_text.h"

namespace {

constexpr int32_t NUMBER_TEXT_BYTES = 4096;

bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

// The value's text in buffer, NUL-ended, without the blanks and tabs around it.
char* prepare_number_text(ValueHandle value, int type, TextBuilder& buffer)
{
    char* text;
    int32_t length;
    if (type == TYPE_STRING) {
        length = string_length(value);
        if (length > NUMBER_TEXT_BYTES - 1)
            length = NUMBER_TEXT_BYTES - 1;
        std::memcpy(buffer.text, string_text(value), static_cast<size_t>(length));
        buffer.text[length] = 0;
        text = buffer.text;
    } else {
        text = value_to_text(value, &length, buffer);
    }
    length = static_cast<int32_t>(std::strlen(text));  // a NUL inside a String ends its number
    while (length > 0 && is_space_or_tab(text[length - 1]))
        text[--length] = 0;
    while (is_space_or_tab(*text))
        text++;
    return text;
}

// The value of a digit byte in radixes up to 36, or 99.
int decode_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

}  // namespace

ValueHandle number_parse_int(ValueHandle value, int type, const ValueHandle* args, int32_t count)
{
    char initial[NUMBER_TEXT_BYTES];
    TextBuilder buffer(initial, sizeof initial);
    const char* p = prepare_number_text(value, type, buffer);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    int radix = 10;
    if (count < 2) {
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            radix = 16;
            p += 2;
        }
    } else {
        ValueHandle given = args[1];
        if (value_type(given) != TYPE_INTEGER || integer_value(given) < 2 || integer_value(given) > 36)
            return VALUE_NAN;
        radix = integer_value(given);
    }
    uint32_t number = 0;  // wraps as 32-bit arithmetic does
    bool any = false;
    for (; decode_digit(*p) < radix; p++) {
        number = number * static_cast<uint32_t>(radix) + static_cast<uint32_t>(decode_digit(*p));
        any = true;
    }
    if (!any)
        return VALUE_NAN;
    if (negative)
        number = 0u - number;
    return make_integer(static_cast<int32_t>(number));
}

ValueHandle number_parse_float(ValueHandle value, int type)
{
    char initial[NUMBER_TEXT_BYTES];
    TextBuilder buffer(initial, sizeof initial);
    const char* text = prepare_number_text(value, type, buffer);
    char* end = nullptr;
    double number = std::strtod(text, &end);
    if (end == text)
        return VALUE_NAN;
    return make_double(number);
}
