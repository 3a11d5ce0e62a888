// encodeURI, encodeURIComponent, decodeURI and decodeURIComponent: percent coding of String
// values byte by byte. A String that needs no change is returned as it is; the escapes
// themselves are written and read by the percent coding.
#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/values/cell_layouts.h"
#include "engine/values/character_classes.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/run/operand_guard.h"
#include "engine/values/percent_coding.h"

namespace {

// The bytes that decodeURI leaves escaped; decodeURIComponent decodes all but %00.
constexpr char URI_RESERVED[] = ";,/?:@&=+$#";
constexpr char NO_RESERVED[] = "";

constexpr std::array<bool, 256> URI_KEPT = make_unescaped_set(";,/?:@&=+$-_.!~*'()#");
constexpr std::array<bool, 256> COMPONENT_KEPT = make_unescaped_set("-_.!~*'()");

// A heap block for a result text, freed on every way out.
struct HeapText {
    char* text;
    explicit HeapText(int64_t n)
    {
        text = n <= INT32_MAX ? static_cast<char*>(std::malloc(static_cast<size_t>(n))) : nullptr;
        if (!text)
            raise_eval_error(ERR_NO_MEMORY);
    }
    HeapText(const HeapText&) = delete;
    HeapText& operator=(const HeapText&) = delete;
    ~HeapText() { std::free(text); }
};

// The escapes of s to decode are listed first, so that a String without any is returned
// untouched. A '%' among the last two bytes ends the scan: the rest stays as it is. The bytes
// an escape gives are taken as they are, so an escaped lead byte without its continuation
// bytes ends the text with that one byte.
ValueHandle percent_decode(uint8_t* op, const char* reserved)
{
    OperandGuard s(evaluate(operation_operand(op, 0)));
    if (value_type(s.value) != TYPE_STRING)
        raise_eval_error(ERR_DECODE_NOT_STRING);
    const char* text = string_text(s.value);
    int32_t length = string_length(s.value);
    if (!std::memchr(text, '%', static_cast<size_t>(length)))
        return s.take();
    EscapeList escapes(ESCAPE_GROWTH_DECODE);
    for (int32_t i = 0; i + 2 < length; i++) {
        if (text[i] != '%')
            continue;
        int high = decode_hex_digit(text[i + 1]);
        int low = decode_hex_digit(text[i + 2]);
        if (high < 0 || low < 0)
            raise_eval_error(ERR_BAD_PERCENT_ESCAPE);
        char byte = static_cast<char>(high << 4 | low);
        if (byte != 0 && !std::strchr(reserved, byte))
            escape_list_add(escapes, i, static_cast<uint8_t>(byte));
        i += 2;
    }
    if (escapes.count == 0)
        return s.take();
    HeapText out(static_cast<int64_t>(length) + 1);
    text = string_text(s.value);
    int32_t n = decode_percent_escapes(text, length, escapes.count, escapes.positions, out.text, reserved);
    return make_string(out.text, n);
}

// Every byte outside the kept set becomes '%' and two upper-case hex digits, the bytes of
// multi-byte characters one by one.
ValueHandle percent_encode(uint8_t* op, const std::array<bool, 256>& kept)
{
    OperandGuard s(evaluate(operation_operand(op, 0)));
    if (value_type(s.value) != TYPE_STRING)
        raise_eval_error(ERR_ENCODE_NOT_STRING);
    const auto* text = reinterpret_cast<const uint8_t*>(string_text(s.value));
    int32_t length = string_length(s.value);
    EscapeList escapes(ESCAPE_GROWTH_ENCODE);
    for (int32_t i = 0; i < length; i++)
        if (!kept[text[i]])
            escape_list_add(escapes, i, text[i]);
    if (escapes.count == 0)
        return s.take();
    int32_t count = escapes.count;
    escape_list_add(escapes, length, 0);  // the writer's positions end with the length
    int64_t capacity = static_cast<int64_t>(length) + 2 * static_cast<int64_t>(count) + 1;
    HeapText out(capacity);
    int32_t n = write_percent_escapes(string_text(s.value), count, escapes.positions, escapes.bytes, out.text, 0,
                                      static_cast<int32_t>(capacity));
    return make_string(out.text, n);
}

}  // namespace

ValueHandle decode_uri_operator(uint8_t* op) { return percent_decode(op, URI_RESERVED); }
ValueHandle decode_uri_component_operator(uint8_t* op) { return percent_decode(op, NO_RESERVED); }
ValueHandle encode_uri_operator(uint8_t* op) { return percent_encode(op, URI_KEPT); }
ValueHandle encode_uri_component_operator(uint8_t* op) { return percent_encode(op, COMPONENT_KEPT); }
