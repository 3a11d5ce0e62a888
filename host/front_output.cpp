// The s, A, H and alert records. Nested Arrays and Objects are written as records of their
// own, named "^A" or "^H" and six digits, before the record that refers to them.
#include "host/front_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "builtins/date_text.h"
#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"
#include "engine/values/number_conversion.h"
#include "host/field_codec.h"
#include "host/response_stream.h"
#include "engine/values/text_builder.h"

FrontRecordCounters FRONT_RECORD_COUNTERS = {0, 0, 0, 0};
int32_t nested_record_counter = 0;

namespace {

constexpr int32_t FIELD_BUFFER_BYTES = 12288;
constexpr int32_t NAME_BUFFER_BYTES = buffer_size(4096, 16);
constexpr int32_t DATE_ELEMENT_BYTES = 50;
constexpr char ALERT_NAME_FIELD[] = "s219XYZBCA_ALERT_ABCZYX";

// The CountedText of a NUL-ended text.
struct EncodedText {
    char initial[NAME_BUFFER_BYTES];
    TextBuilder builder{initial, NAME_BUFFER_BYTES};
    int32_t length;
    explicit EncodedText(const char* text) { length = encode_text_field(text, builder); }
    const char* text() const { return builder.text; }
};

void append_text(RecordText& record, const char* text) { append_chunked_text(record, text, std::strlen(text)); }

// The CountedNumber of a count: '0' + the number of digits, then the digits.
int32_t write_counted_number(int32_t n, char* out)
{
    char digits[16];
    int k = std::snprintf(digits, sizeof digits, "%d", n);
    out[0] = static_cast<char>('0' + k);
    std::memcpy(out + 1, digits, static_cast<size_t>(k) + 1);
    return k + 1;
}

int32_t string_field(ValueHandle string, RecordText& record)
{
    EncodedText field(string_text(string));
    append_chunked_text(record, field.text(), field.length);
    return field.length;
}

// The CountedText of a Date's text, written into the caller's buffer first.
void date_field(ValueHandle date, char* text, int32_t size, RecordText& record)
{
    format_date_text(date, text, size);
    EncodedText field(text);
    append_chunked_text(record, field.text(), field.length);
}

// Starts a nested record's reference name: "^A" or "^H" and the run's next number.
void make_reference_field(char kind, char* field)
{
    if (nested_record_counter >= 999999)
        raise_eval_error(ERR_TOO_MANY_NESTED_RECORDS);  // six digits name every nested record
    nested_record_counter++;
    std::snprintf(field, 24, "18^%c%06d", kind, nested_record_counter);
}

// A record's text on the heap: nested records are assembled one inside the other, and a
// record buffer on every level of the stack would run out of stack before the depth limit.
std::unique_ptr<RecordText> new_record_text()
{
    auto* record = new (std::nothrow) RecordText;
    if (!record)
        raise_eval_error(ERR_NO_MEMORY);
    return std::unique_ptr<RecordText>(record);
}

// The field of a value that is not an Array or an Object; raises 1215 for a kind without
// one. Kept out of the record recursion so that its encoding buffers stay off those frames.
__attribute__((noinline)) void append_scalar_field(ValueHandle value, RecordText& record)
{
    char field[48];
    int type = value_type(value);
    switch (type) {
    case TYPE_NAME:
        if ((value & 0xFFFFFF) == VALUE_UNDEFINED) {
            append_text(record, "10");
        } else {
            EncodedText name(name_text(value & 0xFFFFFF));
            append_chunked_text(record, name.text(), name.length);
        }
        return;
    case TYPE_INTEGER:
        append_chunked_text(record, field, write_integer_field(integer_value(value), field));
        return;
    case TYPE_DOUBLE:
        append_chunked_text(record, field, write_float_field(double_value(value), field));
        return;
    case TYPE_STRING:
        string_field(value, record);
        return;
    case TYPE_DATE: {
        char text[DATE_ELEMENT_BYTES];
        date_field(value, text, DATE_ELEMENT_BYTES, record);
        return;
    }
    default:
        raise_eval_error(ERR_BAD_FRONT_FIELD_TYPE, type);
    }
}

// The CountedText of a member key: the decimal index of an index key, else the name's text.
__attribute__((noinline)) void append_key_field(uint32_t key, RecordText& record)
{
    char index_text[16];
    const char* key_text = index_text;
    if (value_type(key) == TYPE_INDEX_KEY)
        std::snprintf(index_text, sizeof index_text, "%u", key & 0xFFFFFF);
    else
        key_text = name_text(key & 0xFFFFFF);
    EncodedText key_field(key_text);
    append_chunked_text(record, key_field.text(), key_field.length);
}

void send_container_record(const char* name_field, int32_t name_length, ValueHandle container, int depth);

// The element field of a value inside a record at depth − 1. A nested Array or Object is
// written first as a record of its own; one nested CONTAINER_DEPTH_LIMIT deep (a container
// that holds itself) raises 1215 before anything of it is written.
void append_element_field(ValueHandle value, RecordText& record, int depth)
{
    int type = value_type(value);
    if (type != TYPE_ARRAY && type != TYPE_OBJECT) {
        append_scalar_field(value, record);
        return;
    }
    if (depth >= CONTAINER_DEPTH_LIMIT)
        raise_eval_error(ERR_BAD_FRONT_FIELD_TYPE, type);
    char field[24];
    make_reference_field(type == TYPE_ARRAY ? 'A' : 'H', field);
    send_container_record(field, 10, value, depth);
    append_chunked_text(record, field, 10);
}

// One A record of an Array or one H record of an Object at the given depth: the letter, the
// count, the name field, then each element (each key, then its value, for an Object). The
// record goes out whole once every element is encoded; a raise drops it unwritten.
void send_container_record(const char* name_field, int32_t name_length, ValueHandle container, int depth)
{
    bool array = value_type(container) == TYPE_ARRAY;
    std::unique_ptr<RecordText> record = new_record_text();
    char head[24] = {array ? 'A' : 'H'};
    int32_t count = array ? array_count(container) : object_count(container);
    int32_t n = 1 + write_counted_number(count, head + 1);
    append_chunked_text(*record, head, n);
    append_chunked_text(*record, name_field, name_length);
    for (int32_t i = 0; i < count; i++) {
        // The lists are read again for every element: a nested record may not move them,
        // but the read stays honest if storage is ever compacted.
        if (array) {
            append_element_field(load_u32(storage_ptr(array_items(container)) + 4 * i), *record, depth + 1);
            continue;
        }
        const uint8_t* pair = storage_ptr(object_pairs(container)) + MEMBER_PAIR_BYTES * i;
        ValueHandle member = pair_value(pair, 0);
        append_key_field(pair_key(pair, 0), *record);
        append_element_field(member, *record, depth + 1);
    }
    write_record_text(*record);
    if (array)
        FRONT_RECORD_COUNTERS.arrays++;
    else
        FRONT_RECORD_COUNTERS.hashes++;
}

}  // namespace

RecordText::~RecordText()
{
    for (OutputChunk* chunk = newest; chunk;) {
        OutputChunk* older = chunk->older;
        std::free(chunk);
        chunk = older;
    }
}

void front_write(const char* text, size_t n)
{
    if (console_mode)
        return;
    response_write(text, n);
    response_flush();
}

void append_chunked_text(RecordText& record, const char* text, int32_t n)
{
    if (static_cast<int64_t>(record.used) + n + 4 <= RECORD_BUFFER_BYTES) {
        std::memcpy(record.buffer + record.used, text, static_cast<size_t>(n));
        record.used += n;
        return;
    }
    size_t bytes = offsetof(OutputChunk, text) + static_cast<size_t>(record.used) + n + 1;
    auto* chunk = static_cast<OutputChunk*>(std::malloc(bytes));
    if (!chunk)
        raise_eval_error(ERR_NO_MEMORY);
    std::memcpy(chunk->text, record.buffer, static_cast<size_t>(record.used));
    std::memcpy(chunk->text + record.used, text, static_cast<size_t>(n));
    chunk->length = record.used + n;
    chunk->text[chunk->length] = 0;
    chunk->older = record.newest;
    chunk->newer = nullptr;
    if (record.newest)
        record.newest->newer = chunk;
    record.newest = chunk;
    record.used = 0;
}

void write_record_text(RecordText& record)
{
    OutputChunk* oldest = record.newest;
    while (oldest && oldest->older)
        oldest = oldest->older;
    for (OutputChunk* chunk = oldest; chunk;) {
        OutputChunk* newer = chunk->newer;
        front_write(chunk->text, static_cast<size_t>(chunk->length));
        std::free(chunk);
        chunk = newer;
    }
    record.newest = nullptr;
    if (record.used > 0)
        front_write(record.buffer, static_cast<size_t>(record.used));
    record.used = 0;
}

int32_t write_integer_field(int32_t value, char* out)
{
    int n = std::snprintf(out + 1, 39, "%d", value);
    out[0] = static_cast<char>('N' + n);
    return n + 1;
}

int32_t write_float_field(double value, char* out)
{
    const char* special = non_finite_text(value);
    int n = special ? std::snprintf(out + 1, 39, "%s", special) : std::snprintf(out + 1, 39, "%g", value);
    out[0] = static_cast<char>('a' + n);
    return n + 1;
}

void encode_front_field(ValueHandle value, RecordText& record) { append_element_field(value, record, 1); }

void send_array_record(const char* name_field, int32_t name_length, ValueHandle array)
{
    send_container_record(name_field, name_length, array, 0);
}

void send_hash_record(const char* name_field, int32_t name_length, ValueHandle object)
{
    send_container_record(name_field, name_length, object, 0);
}

void send_named_value(const char* name, ValueHandle value)
{
    int type = value_type(value);
    char field[48];
    const char* value_text = nullptr;
    int32_t value_length = 0;
    switch (type) {
    case TYPE_NAME: {
        uint32_t id = value & 0xFFFFFF;
        if (id > VALUE_NAN)
            raise_eval_error(ERR_BAD_FRONT_VALUE_TYPE);
        break;
    }
    case TYPE_INTEGER:
        value_length = write_integer_field(integer_value(value), field);
        value_text = field;
        break;
    case TYPE_DOUBLE:
        value_length = write_float_field(double_value(value), field);
        value_text = field;
        break;
    case TYPE_STRING:
    case TYPE_DATE:
    case TYPE_ARRAY:
    case TYPE_OBJECT:
        break;
    case TYPE_KEYED:
        raise_eval_error(ERR_FRONT_KEYED_ARRAY);
    default:
        raise_eval_error(ERR_BAD_FRONT_VALUE_TYPE);
    }
    EncodedText name_field(name);
    if (type == TYPE_ARRAY) {
        send_array_record(name_field.text(), name_field.length, value);
        return;
    }
    if (type == TYPE_OBJECT) {
        send_hash_record(name_field.text(), name_field.length, value);
        return;
    }
    RecordText record;
    append_text(record, "s");
    append_chunked_text(record, name_field.text(), name_field.length);
    if (type == TYPE_NAME) {
        uint32_t id = value & 0xFFFFFF;
        if (id == VALUE_UNDEFINED) {
            append_text(record, "10");
        } else {
            EncodedText constant(name_text(id));
            append_chunked_text(record, constant.text(), constant.length);
        }
    } else if (type == TYPE_STRING) {
        string_field(value, record);
    } else if (type == TYPE_DATE) {
        char text[FIELD_BUFFER_BYTES];
        date_field(value, text, FIELD_BUFFER_BYTES, record);
    } else {
        append_chunked_text(record, value_text, value_length);
    }
    write_record_text(record);
    FRONT_RECORD_COUNTERS.values++;
}

void send_alert(ValueHandle value)
{
    int type = value_type(value);
    bool undefined = type == TYPE_NAME && (value & 0xFFFFFF) == VALUE_UNDEFINED;
    if (!undefined && type != TYPE_STRING && type != TYPE_ERROR)
        raise_eval_error(ERR_BAD_ALERT_TYPE);
    RecordText record;
    append_text(record, ALERT_NAME_FIELD);
    if (undefined) {
        append_text(record, "10");
    } else if (type == TYPE_STRING) {
        string_field(value, record);
    } else {
        ErrorFields error = error_fields(value);
        char text[4096];
        std::snprintf(text, sizeof text, "Exception: CODE=%.*s, MESSAGE='%.*s'", error.code_length, error.code,
                      error.message_length, error.message);
        EncodedText field(text);
        append_chunked_text(record, field.text(), field.length);
    }
    write_record_text(record);
    FRONT_RECORD_COUNTERS.values++;
}

void write_completion_record()
{
    char record[64] = "C";
    int32_t n = 1;
    for (int32_t count : {FRONT_RECORD_COUNTERS.arrays, FRONT_RECORD_COUNTERS.hashes, FRONT_RECORD_COUNTERS.values,
                          FRONT_RECORD_COUNTERS.tables})
        n += write_counted_number(count, record + n);
    response_write(record, static_cast<size_t>(n));
    response_flush();
}
