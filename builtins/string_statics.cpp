// The String statics: the STRING_STATICS table, its handler array and the handlers, which
// write character codes as UTF-8.
#include <iterator>

#include "builtins/builtin_tables.h"
#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/text_builder.h"

namespace {

struct CodeRule {
    uint32_t limit;
    ErrorId kind_error;   // an argument that is not an Integer
    ErrorId range_error;  // a code above limit
};
constexpr CodeRule CHAR_CODE_RULE = {0xFFFF, ERR_CHAR_CODE_NOT_INTEGER, ERR_CHAR_CODE_OUT_OF_RANGE};
constexpr CodeRule CODE_POINT_RULE = {0x10FFFF, ERR_CODE_POINT_NOT_INTEGER, ERR_CODE_POINT_OUT_OF_RANGE};

// A new String of the codes, each written in UTF-8 on its own (a surrogate code included).
ValueHandle make_string_of_codes(const MethodCall& call, const CodeRule& rule)
{
    char initial[buffer_size(4096, 16)];
    TextBuilder text(initial, sizeof initial);
    for (int32_t i = 0; i < call.argc; i++) {
        if (value_type(call.args[i]) != TYPE_INTEGER)
            raise_eval_row(rule.kind_error);
        auto code = static_cast<uint32_t>(integer_value(call.args[i]));
        if (code > rule.limit)
            raise_eval_row(rule.range_error);
        char bytes[4];
        int32_t n;
        if (code < 0x80) {
            bytes[0] = static_cast<char>(code);
            n = 1;
        } else if (code < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | code >> 6);
            bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
            n = 2;
        } else if (code < 0x10000) {
            bytes[0] = static_cast<char>(0xE0 | code >> 12);
            bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
            n = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | code >> 18);
            bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
            n = 4;
        }
        text_builder_append(text, bytes, n);
    }
    return make_string(text.text, text.used);
}

ValueHandle string_from_char_code(const MethodCall& call) { return make_string_of_codes(call, CHAR_CODE_RULE); }
ValueHandle string_from_code_point(const MethodCall& call) { return make_string_of_codes(call, CODE_POINT_RULE); }

// Fourteen-byte columns and one blank column; handler i serves column i.
constexpr char STRING_STATIC_NAMES[] =
    "fromCharCode  "   // 0
    "fromCodePoint "   // 1
    "              ";  // no method
constexpr uint8_t STRING_STATIC_COUNTS[] = {'1', '1'};
constexpr uint8_t STRING_STATIC_MAXIMA[] = {'Z', 'Z'};
constexpr MethodHandler STRING_STATIC_HANDLERS[] = {string_from_char_code, string_from_code_point};
static_assert(sizeof STRING_STATIC_NAMES - 1 == 14 * (std::size(STRING_STATIC_HANDLERS) + 1));

}  // namespace

const BuiltinMethodTable STRING_STATICS = {
    STRING_STATIC_NAMES, 14, STRING_STATIC_COUNTS, STRING_STATIC_MAXIMA, STRING_STATIC_HANDLERS,
    static_cast<int32_t>(std::size(STRING_STATIC_HANDLERS)), ERR_BAD_STRING_STATIC, ERR_STRING_STATIC_ARGUMENT_COUNT,
    ERR_STRING_STATIC_TOO_MANY_ARGUMENTS,
};
