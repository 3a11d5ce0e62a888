// libFuzzer target for the field codec: field streams read against an exact end, the
// decoders over arbitrary text, and encoder round trips. A raise (ScriptJump) is the expected
// answer to bad input; anything the sanitizers see, or a broken round trip, is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/values/control_stack.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"
#include "engine/values/percent_coding.h"
#include "engine/values/storage_areas.h"
#include "engine/values/value_cells.h"
#include "host/engine_connection.h"
#include "host/field_codec.h"
#include "host/journal.h"

namespace {

void reset_engine()
{
    connect_engine();
    reset_storage_areas();
    reset_cell_blocks();
    clear_journal();
    seed_name_table();
    entry_call_running = 0;
    arm_host_catch_point();
}

[[noreturn]] void report(const char* what)
{
    std::fprintf(stderr, "field codec fuzz: %s\n", what);
    std::abort();
}

// A heap copy of exactly n bytes, so that a read past the end is seen by the sanitizer.
std::unique_ptr<char[]> exact_copy(const uint8_t* data, size_t n)
{
    std::unique_ptr<char[]> copy(new char[n]);
    if (n)
        std::memcpy(copy.get(), data, n);
    return copy;
}

// Reads fields one after another, each introduced by a byte that picks the reader.
void read_field_stream(const uint8_t* data, size_t n)
{
    std::unique_ptr<char[]> text = exact_copy(data, n);
    char* cursor = text.get();
    const char* end = text.get() + n;
    int32_t numbers[4] = {1, 2, 1, 3};
    ValueHandle values[4];
    for (int i = 0; i < 4; i++)
        values[i] = add_ref(make_integer(i));
    int32_t last = 3;
    try {
        while (cursor < end) {
            int kind = static_cast<uint8_t>(*cursor++) % 5;
            char* before = cursor;
            switch (kind) {
            case 0:
                read_counted_number(cursor, end);
                break;
            case 1: {
                int32_t length = read_section_length(cursor, end);
                if (length < 0 || length > end - cursor)
                    report("section length beyond the end");
                cursor += length;
                break;
            }
            case 2: {
                int32_t length;
                char* payload = read_counted_text(cursor, end, &length);
                if (payload != before || length < 0 || payload + length >= cursor || payload[length] != 0)
                    report("counted text outside its field");
                break;
            }
            case 3: {
                char* name;
                uint32_t hash;
                int32_t length = read_counted_name(cursor, end, &name, &hash);
                if (name != before || length < 0 || name + length >= cursor || name[length] != 0)
                    report("counted name outside its field");
                break;
            }
            default: {
                ValueHandle value = read_field_value(cursor, end, last, numbers, values);
                if (last < -1 || last > 3)
                    report("temporaries list out of range");
                (void)value;
                break;
            }
            }
            if (cursor <= before || cursor > end)
                report("cursor did not move forward inside the text");
        }
    } catch (const ScriptJump&) {
    }
}

// Both decoders over the whole text: the output never grows and is NUL-terminated.
void decode_text(const uint8_t* data, size_t n)
{
    std::unique_ptr<char[]> text = exact_copy(data, n);
    std::unique_ptr<char[]> out(new char[n + 1]);
    int32_t length = static_cast<int32_t>(n);
    int32_t lenient = decode_percent_lenient(text.get(), text.get() + n, out.get(), length + 1);
    if (lenient < 0 || lenient > length || out[lenient] != 0)
        report("lenient output out of bounds");
    try {
        int32_t strict = decode_percent_text(text.get(), length, out.get());
        if (strict < 0 || strict > length || out[strict] != 0)
            report("strict output out of bounds");
        if (std::memchr(text.get(), '%', n) == nullptr && (strict != length || std::memcmp(out.get(), data, n)))
            report("text without escapes changed");
    } catch (const ScriptJump&) {
    }
    // In place, over the text itself.
    decode_percent_lenient(text.get(), text.get() + n, text.get(), length);
}

// Encodes the text (up to its first NUL) both ways and reads it back with both readers.
void round_trip(const uint8_t* data, size_t n)
{
    if (n == 0)
        return;
    int32_t capacity = data[0];  // the in-place buffer's size, small enough to overflow
    std::string text(reinterpret_cast<const char*>(data + 1), n - 1);
    text.resize(std::strlen(text.c_str()));

    char stack[32];
    TextBuilder out(stack, sizeof stack);
    int32_t length = encode_text_field(text.c_str(), out);
    std::string field(out.text, static_cast<size_t>(length));

    std::unique_ptr<char[]> small(new char[capacity]);
    try {
        char* start;
        int32_t placed = encode_field_in_place(text.c_str(), static_cast<int32_t>(text.size()), small.get(),
                                               capacity, &start);
        if (std::string(start, static_cast<size_t>(placed)) != field)
            report("in-place field differs");
    } catch (const ScriptJump&) {
    }

    std::unique_ptr<char[]> as_text = exact_copy(reinterpret_cast<const uint8_t*>(field.data()), field.size());
    char* cursor = as_text.get();
    int32_t read_length;
    char* payload = read_counted_text(cursor, as_text.get() + field.size(), &read_length);
    if (std::string(payload, static_cast<size_t>(read_length)) != text || cursor != as_text.get() + field.size())
        report("counted text round trip");

    std::unique_ptr<char[]> as_name = exact_copy(reinterpret_cast<const uint8_t*>(field.data()), field.size());
    cursor = as_name.get();
    char* name;
    uint32_t hash;
    read_length = read_counted_name(cursor, as_name.get() + field.size(), &name, &hash);
    if (std::string(name, static_cast<size_t>(read_length)) != text)
        report("counted name round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    reset_engine();
    switch (data[0] % 3) {
    case 0:
        read_field_stream(data + 1, size - 1);
        break;
    case 1:
        decode_text(data + 1, size - 1);
        break;
    default:
        try {
            round_trip(data + 1, size - 1);
        } catch (const ScriptJump&) {
            report("round trip raised");
        }
        break;
    }
    return 0;
}
