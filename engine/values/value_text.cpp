// The text forms of every value kind, written into a TextBuilder.
// Containers are written element by element through the append form.
#include "engine/values/value_text.h"

#include <cstdio>
#include <cstring>

#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"
#include "engine/values/number_conversion.h"

BuiltinTextForms builtin_text_forms = {nullptr, nullptr};

namespace {

constexpr int64_t TEXT_SLACK = 24;     // free bytes left after every write
constexpr int64_t TEXT_GROWTH = buffer_size(3096, 32);  // added beyond the need when the buffer grows
// The builder keeps two bytes spare by itself; each reserve asks for the rest of the slack.
constexpr int64_t ASKED_SLACK = TEXT_SLACK - 2;
// Room for n more bytes after the used ones, with the slack kept.
void reserve_text(TextBuilder& buffer, int64_t n)
{
    text_builder_reserve(buffer, n + ASKED_SLACK, TEXT_GROWTH - ASKED_SLACK);
}

// Room for a text of n bytes at the start; what the buffer held is given up.
void reserve_fresh_text(TextBuilder& buffer, int64_t n)
{
    buffer.used = 0;
    if (n + TEXT_SLACK < buffer.capacity)
        return;
    text_builder_renew(buffer, n + TEXT_GROWTH);
}

// Writes n bytes after the used ones; the room was reserved.
void put_reserved(TextBuilder& buffer, const char* bytes, int32_t n)
{
    std::memcpy(buffer.text + buffer.used, bytes, static_cast<size_t>(n));
    buffer.used += n;
}

void put_text(TextBuilder& buffer, const char* bytes, int32_t n)
{
    reserve_text(buffer, n);
    put_reserved(buffer, bytes, n);
}

void put_char(TextBuilder& buffer, char c) { put_text(buffer, &c, 1); }

// A Date's date and time of day, with the milliseconds when they are not 0.
void append_date_text(ValueHandle value, TextBuilder& buffer, ErrorId type_error)
{
    if (!builtin_text_forms.date_text)
        raise_eval_row(type_error);
    constexpr int32_t DATE_TEXT_BYTES = 3072;
    char text[DATE_TEXT_BYTES];
    int32_t n = builtin_text_forms.date_text(value, text, DATE_TEXT_BYTES);
    put_text(buffer, text, n < DATE_TEXT_BYTES ? n : DATE_TEXT_BYTES - 1);
}

// "/source/" and the option letters.
void append_regexp_text(ValueHandle value, TextBuilder& buffer, ErrorId type_error)
{
    if (!builtin_text_forms.regexp_text)
        raise_eval_row(type_error);
    builtin_text_forms.regexp_text(buffer, value);
    reserve_text(buffer, 0);
}

// A pair key: the decimal index of an index key, else the name's text.
void append_key_text(uint32_t key, TextBuilder& buffer)
{
    if (value_type(key) == TYPE_INDEX_KEY) {
        char digits[16];
        int n = std::snprintf(digits, sizeof digits, "%u", key & 0xFFFFFF);
        put_text(buffer, digits, n);
    } else {
        put_text(buffer, name_text(key & 0xFFFFFF), name_length(key & 0xFFFFFF));
    }
}

// How a value is written: quote strings, use the plain form of value_to_text for this value
// (not for its elements), the row a value without text raises, and the row a value
// nested too deep raises (that of the routine that was called).
struct TextForm {
    int quote;
    bool plain;
    ErrorId type_error;
    ErrorId depth_error;
};

void append_text(ValueHandle value, TextBuilder& buffer, TextForm form, int depth);

// Kept out of append_text so that the recursion's frames stay small.
__attribute__((noinline)) void append_scalar_text(ValueHandle value, TextBuilder& buffer, TextForm form)
{
    char scratch[DOUBLE_TEXT_BYTES];
    switch (value_type(value)) {
    case TYPE_NAME: {
        uint32_t id = value & 0xFFFFFF;
        put_text(buffer, name_text(id), name_length(id));
        return;
    }
    case TYPE_SQL:
        put_text(buffer, "SQL_Object", 10);
        return;
    case TYPE_INTEGER:
        put_text(buffer, scratch, write_int32_text(integer_value(value), scratch));
        return;
    case TYPE_CONNECTION:
        put_text(buffer, "DB_Connection", 13);
        return;
    case TYPE_DATE:
        append_date_text(value, buffer, form.type_error);
        return;
    case TYPE_ERROR: {
        ErrorFields fields = error_fields(value);
        reserve_text(buffer, static_cast<int64_t>(fields.code_length) + 1 + fields.message_length);
        put_reserved(buffer, fields.code, fields.code_length);
        put_reserved(buffer, ":", 1);
        put_reserved(buffer, fields.message, fields.message_length);
        return;
    }
    case TYPE_REGEXP:
        append_regexp_text(value, buffer, form.type_error);
        return;
    case TYPE_DOUBLE:
        put_text(buffer, scratch, write_double_text(double_value(value), scratch));
        return;
    case TYPE_STRING: {
        int32_t n = string_length(value);
        reserve_text(buffer, static_cast<int64_t>(n) + (form.quote ? 2 : 0));
        if (form.quote)
            put_reserved(buffer, "\"", 1);
        put_reserved(buffer, string_text(value), n);
        if (form.quote)
            put_reserved(buffer, "\"", 1);
        return;
    }
    case TYPE_OPERATION:
        if (form.plain)
            put_text(buffer, scratch, std::snprintf(scratch, sizeof scratch, "operation_index: %d", operation_opcode(value)));
        else
            put_text(buffer, "Operation", 9);
        return;
    default:
        raise_eval_row(form.type_error);
    }
}

void append_array_text(ValueHandle array, TextBuilder& buffer, TextForm element_form, int depth)
{
    const uint8_t* cell = cell_ptr(array);
    StorageHandle list = array_items(cell);
    int32_t count = array_count(cell);
    put_char(buffer, '[');
    for (int32_t i = 0; i < count; i++) {
        if (i > 0)
            put_char(buffer, ',');
        append_text(load_u32(storage_ptr(list) + 4 * i), buffer, element_form, depth + 1);
    }
    put_char(buffer, ']');
}

void append_keyed_text(ValueHandle keyed, TextBuilder& buffer, TextForm value_form, int depth)
{
    const uint8_t* cell = cell_ptr(keyed);
    StorageHandle pairs = keyed_pairs(cell);
    int32_t count = keyed_count(cell);
    put_char(buffer, '[');
    for (int32_t i = 0; i < count; i++) {
        const uint8_t* pair = storage_ptr(pairs) + 8 * i;
        if (i > 0)
            put_char(buffer, ',');
        append_key_text(pair_key(pair, 0), buffer);
        put_char(buffer, ':');
        append_text(pair_value(pair, 0), buffer, value_form, depth + 1);
    }
    put_char(buffer, ']');
}

// The plain form writes keys bare, the append form between apostrophes.
void append_object_text(ValueHandle object, TextBuilder& buffer, bool plain, TextForm value_form, int depth)
{
    const uint8_t* cell = cell_ptr(object);
    int32_t count = object_count(cell);
    StorageHandle pairs = object_pairs(cell);
    put_char(buffer, '{');
    for (int32_t i = 0; i < count; i++) {
        const uint8_t* pair = storage_ptr(pairs) + 8 * i;
        if (i > 0)
            put_char(buffer, ',');
        if (!plain)
            put_char(buffer, '\'');
        append_key_text(pair_key(pair, 0), buffer);
        if (plain)
            put_char(buffer, ':');
        else
            put_text(buffer, "':", 2);
        append_text(pair_value(pair, 0), buffer, value_form, depth + 1);
    }
    put_char(buffer, '}');
}

void append_text(ValueHandle value, TextBuilder& buffer, TextForm form, int depth)
{
    int type = value_type(value);
    if (type != TYPE_ARRAY && type != TYPE_KEYED && type != TYPE_OBJECT) {
        append_scalar_text(value, buffer, form);
        return;
    }
    if (depth >= CONTAINER_DEPTH_LIMIT)
        raise_eval_row(form.depth_error);
    // Elements are written by the append form; the plain form quotes their strings.
    TextForm element_form{form.plain ? 1 : form.quote, false, ERR_APPENDED_VALUE_WITHOUT_TEXT, form.depth_error};
    TextForm member_form{1, false, ERR_APPENDED_VALUE_WITHOUT_TEXT, form.depth_error};
    if (type == TYPE_ARRAY)
        append_array_text(value, buffer, element_form, depth);
    else if (type == TYPE_KEYED)
        append_keyed_text(value, buffer, element_form, depth);
    else
        append_object_text(value, buffer, form.plain, member_form, depth);
}

// The bytes of a scalar's plain text, for the fresh buffer of value_to_text.
int64_t plain_text_length(ValueHandle value)
{
    switch (value_type(value)) {
    case TYPE_NAME:
        return name_length(value & 0xFFFFFF);
    case TYPE_ERROR: {
        ErrorFields fields = error_fields(value);
        return static_cast<int64_t>(fields.code_length) + 1 + fields.message_length;
    }
    case TYPE_STRING:
        return string_length(value);
    case TYPE_SQL:
        return 10;
    case TYPE_CONNECTION:
        return 13;
    case TYPE_INTEGER: {
        char digits[INT32_TEXT_BYTES];
        return write_int32_text(integer_value(value), digits);
    }
    case TYPE_DOUBLE: {
        char scratch[DOUBLE_TEXT_BYTES];
        return write_double_text(double_value(value), scratch);
    }
    case TYPE_OPERATION:
        return std::snprintf(nullptr, 0, "operation_index: %d", operation_opcode(value));
    default:
        return 0;  // no text of its own yet: it raises
    }
}

}  // namespace

char* value_to_text(ValueHandle value, int32_t* length, TextBuilder& buffer)
{
    int type = value_type(value);
    if (type == TYPE_ARRAY || type == TYPE_KEYED || type == TYPE_OBJECT)
        buffer.used = 0;
    else
        reserve_fresh_text(buffer, plain_text_length(value));
    append_text(value, buffer, TextForm{0, true, ERR_VALUE_WITHOUT_TEXT, ERR_VALUE_WITHOUT_TEXT}, 0);
    reserve_text(buffer, 0);  // an empty text needs its zero byte too
    buffer.text[buffer.used] = 0;
    *length = buffer.used;
    return buffer.text;
}

char* append_value_text(ValueHandle value, TextBuilder& buffer, int quote)
{
    TextForm form{quote, false, ERR_APPENDED_VALUE_WITHOUT_TEXT, ERR_APPENDED_VALUE_WITHOUT_TEXT};
    append_text(value, buffer, form, 0);
    reserve_text(buffer, 0);
    buffer.text[buffer.used] = 0;
    return buffer.text;
}
