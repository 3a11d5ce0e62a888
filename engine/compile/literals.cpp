// String, number, array and object literals. Every literal is a new value with reference
// count 0; array elements and member values hold one reference each.
#include "engine/compile/literals.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/character_classes.h"
#include "engine/values/array_building.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"
#include "engine/values/number_conversion.h"
#include "engine/compile/precedence.h"
#include "engine/values/snippet.h"
#include "engine/compile/source_scanner.h"
#include "engine/compile/tokenizer.h"

namespace {

// Turns the text of a literal into a value at once. Strings are gathered in a LiteralBuffer, and
// reading one also moves parse_line and line_start on at each line end. The array and object
// readers find the matching bracket, write NUL over it so that the element parser stops there,
// collect the handles in a vector and put the bracket back before they build the value. The text
// must therefore be writable, and each reader returns the place just after what it took.
constexpr int STRING_BUFFER_STEP = buffer_size(4096, 16);

[[noreturn]] void raise_bad_string() { raise_parse_error(ERR_BAD_JSON_TEXT); }

// The bytes of a string literal: 4096 bytes inline, then heap blocks growing by 4096.
class LiteralBuffer {
public:
    ~LiteralBuffer()
    {
        if (text_ != inline_)
            std::free(text_);
    }
    void append(char c)
    {
        if (used_ == capacity_)
            grow();
        text_[used_++] = c;
    }
    const char* text() const { return text_; }
    int32_t used() const { return used_; }

private:
    void grow()
    {
        auto* bigger = static_cast<char*>(std::malloc(static_cast<size_t>(capacity_) + STRING_BUFFER_STEP));
        if (!bigger)
            raise_no_memory();
        // The bytes are copied before the old block is freed, and the inline block is never passed
        // to free.
        std::memcpy(bigger, text_, static_cast<size_t>(used_));
        if (text_ != inline_)
            std::free(text_);
        text_ = bigger;
        capacity_ += STRING_BUFFER_STEP;
    }
    char inline_[STRING_BUFFER_STEP];
    // Points into the object itself at first, so a LiteralBuffer must not be copied.
    char* text_ = inline_;
    int32_t capacity_ = STRING_BUFFER_STEP;
    int32_t used_ = 0;
};

ValueHandle make_array_literal(const std::vector<ValueHandle>& elements)
{
    auto n = static_cast<int32_t>(elements.size());
    ValueHandle array = make_empty_array(n);
    for (ValueHandle element : elements)
        append_element(array, element);  // each already holds its reference
    return array;
}

ValueHandle make_object_literal(const std::vector<uint32_t>& pairs)
{
    auto n = static_cast<int32_t>(pairs.size() / 2);
    // The largest object has 65525 members, since 65525 + 10 is 0xFFFF.
    if (n + 10 > 0xFFFF)
        raise_no_memory();  // the pair count and capacity are 16-bit fields
    uint8_t* records;
    // Each pair takes eight bytes, the name and then the value, with room for ten more pairs:
    // three members take 104 bytes, with count 3 and capacity 13.
    StorageHandle storage = alloc_storage(8 * (n + 10), &records);
    for (int32_t i = 0; i < 2 * n; i++)
        store_u32(records + 4 * i, pairs[i]);  // each value already holds its reference
    ValueHandle object;
    uint8_t* cell = alloc_cell(TYPE_OBJECT, &object, 0);
    set_object_count(cell, static_cast<uint16_t>(n));
    set_object_capacity(cell, static_cast<uint16_t>(n + 10));
    set_object_pairs(cell, storage);
    return object;
}

}  // namespace

char* read_string_literal(char* cursor, char quote, ValueHandle* out)
{
    LiteralBuffer buffer;
    char* p = cursor;
    for (;; p++) {
        char c = *p;
        if (c == 0)
            raise_bad_string();
        if (c == quote)
            break;
        // The character after the backslash is taken here, so an escaped quote does not end the
        // string.
        if (c == '\\') {
            char next = *++p;
            if (next == 0)
                raise_bad_string();
            // A backslash before a newline still counts the line, and the newline itself stays in
            // the string.
            if (next == '\n') {
                parse_line++;
                line_start = p;
            }
            // A template keeps its backslashes except before a backquote, so `\n` stays two
            // characters. In other strings it becomes a newline, and an escape not listed here,
            // such as `\q`, gives just q.
            if (quote == '`') {
                if (next != '`')
                    buffer.append('\\');
                buffer.append(next);
            } else {
                buffer.append(next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next);
            }
            continue;
        }
        // Dropping the carriage return makes a CR LF line end read as one newline.
        if (c == '\r')
            continue;
        if (c == '\n') {
            parse_line++;
            line_start = p;
        }
        buffer.append(c);
    }
    *out = make_string(buffer.text(), buffer.used());
    if (quote == '`')
        set_string_flags(*out, STRING_TEMPLATE_FLAG);
    return p + 1;
}

// An integer whose magnitude is 2^32 or more is a Float; below that the low 32 bits make the
// Integer, so 2147483648 through 4294967295 read as negative Integers.
const char* read_number_literal(const char* cursor, ValueHandle* out, int sign)
{
    double real;
    int64_t integer;
    if (parse_number(&cursor, &real, &integer, sign) == 1) {
        *out = make_double(real);
        return cursor;
    }
    // Negating in unsigned arithmetic gives the right magnitude even for the lowest int64_t, whose
    // signed negation would overflow; -5 gives 5.
    uint64_t magnitude = integer < 0 ? 0 - static_cast<uint64_t>(integer) : static_cast<uint64_t>(integer);
    if (magnitude > 0xFFFFFFFFu)
        *out = make_double(static_cast<double>(integer));
    else
        *out = make_integer(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(integer))));
    return cursor;
}

char* read_array_literal(char* cursor, ValueHandle* out)
{
    char* end = find_closing_bracket(cursor, ']', '[');
    if (!end)
        raise_parse_error(ERR_BAD_ARRAY_LITERAL, make_snippet(cursor, 120));
    *end = 0;
    std::vector<ValueHandle> elements;
    char* p = skip_blanks(cursor);
    while (*p != 0) {
        ValueHandle values[ELEMENT_VALUE_LIMIT];
        int32_t n;
        p = parse_element(p, values, &n);
        // An empty place, as in `[1,,2]`, gives 0 values and is refused. A trailing comma, as in
        // `[1,]`, is accepted, because parse_element takes it and the loop then finds the end.
        if (n != 1)
            raise_parse_error(ERR_BAD_ARRAY_LITERAL, make_snippet(cursor, 120));
        elements.push_back(values[0]);
        p = skip_blanks(p);
    }
    *end = ']';
    *out = make_array_literal(elements);
    return end + 1;
}

char* read_object_literal(char* cursor, ValueHandle* out)
{
    char* end = find_closing_bracket(cursor, '}', '{');
    if (!end)
        raise_parse_error(ERR_BAD_OBJECT_LITERAL, make_snippet(cursor, 120));
    *end = 0;
    std::vector<uint32_t> pairs;
    // Names and values alternate, so 1024 members fit before the vector has to move.
    pairs.reserve(2 * 1024);
    char* p = skip_blanks(cursor);
    while (*p != 0) {
        uint32_t name;
        ValueHandle value;
        p = parse_object_member(p, &name, &value);
        pairs.push_back(name);
        pairs.push_back(value);
        p = skip_blanks(p);
    }
    *end = '}';
    *out = make_object_literal(pairs);
    return end + 1;
}

char* parse_object_member(char* cursor, uint32_t* name, ValueHandle* value)
{
    const char* member_text = cursor;
    auto raise_bad_member = [member_text]() {
        raise_parse_error(ERR_BAD_MEMBER_STRING, make_snippet(member_text, 120));
    };
    char* p;
    {
        // The guard ends with this block, before parse_element opens its own for the value, so key
        // must not be used after it.
        NestingGuard guard(ERR_BAD_JSON_OPERATOR, cursor);
        TokenSequence& key = guard.fresh_sequence();
        p = read_token(cursor, key);
        if (key.count != 1 || key.codes[0] != OPERAND_CODE)
            raise_bad_member();
        uint32_t word = key.values[0];
        // A plain key and a quoted one both end as a name id; any other kind of value is refused.
        if (value_type(word) == TYPE_NAME)
            *name = word & 0xFFFFFF;
        else if (value_type(word) == TYPE_STRING)
            *name = intern_text(string_text(word), string_length(word));
        else
            raise_bad_member();
    }
    p = skip_blanks(p);
    if (*p != ':')
        raise_bad_member();
    ValueHandle values[ELEMENT_VALUE_LIMIT];
    int32_t n;
    p = parse_element(p + 1, values, &n);
    // `a:` with nothing after the colon gives 0 values and is refused.
    if (n != 1)
        raise_bad_member();
    *value = values[0];
    return p;
}
