// The C record and the S records of caught values: an error value gives its code and whole
// message, a thrown String its text with an empty code, anything else two empty fields.
#include "host/run_records.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/errors.h"
#include "host/field_codec.h"
#include "host/front_output.h"
#include "host/journal.h"
#include "host/response_stream.h"

namespace {

// Turns the end of a run into records on the response stream. write_completion_record sends the
// four front record counters; report_caught_value sends an S record for a caught value and then a
// journal line in a form chosen by type and catch point. Each record is assembled in a string,
// written in one call and flushed. The field buffers are static and shared between calls, so a
// field is copied into the record before its buffer is used again.
constexpr int32_t CODE_FIELD_BYTES = 256;
constexpr int32_t MESSAGE_FIELD_BYTES = 4096;
constexpr int32_t STRING_FIELD_BYTES = 16384;
constexpr int32_t JOURNAL_LINE_BYTES = 4096;

// Writes the number of digits, then the digits: 0 gives "10" and 12 gives "212". The count is a
// single character, so n must print in at most nine.
void append_counted_number(std::string& out, int32_t n)
{
    std::string digits = std::to_string(n);
    out += static_cast<char>('0' + digits.size());
    out += digits;
}

void journal_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void journal_line(const char* format, ...)
{
    char line[JOURNAL_LINE_BYTES];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the full text needed, so a 5000-byte line is cut to the 4095
    // bytes held in the buffer; a format failure appends nothing.
    journal_append(line, n < 0 ? 0 : n >= JOURNAL_LINE_BYTES ? JOURNAL_LINE_BYTES - 1 : n);
}

// Builds the whole record before anything is written, so a field that does not fit leaves
// no part of it in the response.
std::string error_record(ValueHandle value)
{
    std::string record = "S";
    char* field;
    if (value_type(value) == TYPE_ERROR) {
        ErrorFields error = error_fields(value);
        static char code_buffer[CODE_FIELD_BYTES];
        static char message_buffer_field[MESSAGE_FIELD_BYTES];
        // The encoded text is read from where field points after the call, which need not be the
        // start of the buffer.
        int32_t n = encode_field_in_place(error.code, error.code_length, code_buffer, CODE_FIELD_BYTES, &field);
        record.append(field, static_cast<size_t>(n));
        n = encode_field_in_place(error.message, error.message_length, message_buffer_field, MESSAGE_FIELD_BYTES,
                                  &field);
        record.append(field, static_cast<size_t>(n));
    } else if (value_type(value) == TYPE_STRING) {
        static char string_buffer[STRING_FIELD_BYTES];
        int32_t n = encode_field_in_place(string_text(value), string_length(value), string_buffer,
                                          STRING_FIELD_BYTES, &field);
        // "10" is an empty field, one length digit and the length 0, standing where an error has
        // its code.
        record += "10";
        record.append(field, static_cast<size_t>(n));
    } else {
        record += "1010";
    }
    return record;
}

}  // namespace

void write_completion_record()
{
    // Counters of 3, 0, 12 and 1 give "C131021211".
    std::string record = "C";
    append_counted_number(record, FRONT_RECORD_COUNTERS.arrays);
    append_counted_number(record, FRONT_RECORD_COUNTERS.hashes);
    append_counted_number(record, FRONT_RECORD_COUNTERS.values);
    append_counted_number(record, FRONT_RECORD_COUNTERS.tables);
    response_write(record.data(), record.size());
    response_flush();
}

void report_caught_value(ValueHandle value, CatchPoint where)
{
    std::string record;
    try {
        // Kept apart from the write below: if encoding raises, nothing has gone out yet and the
        // replacement error gets the only S record and journal line.
        record = error_record(value);
    } catch (const ScriptJump& jump) {
        report_caught_value(jump.value, where);  // the 1585 that the field raised, in its place
        return;
    }
    response_write(record.data(), record.size());
    response_flush();
    int type = value_type(value);
    if (type == TYPE_ERROR) {
        ErrorFields error = error_fields(value);
        // Before the entry call the journal gets the bare message; the code appears only in the
        // record.
        if (where == CatchPoint::BEFORE_ENTRY_CALL)
            journal_line("\n%.*s\n", error.message_length, error.message);
        else
            journal_line("\nERROR: CODE=%.*s, MESSAGE='%.*s'\n", error.code_length, error.code, error.message_length,
                         error.message);
    } else if (type == TYPE_STRING) {
        // "%s" ends at the first NUL, while the record above goes by string_length.
        journal_line("\nERROR: MESSAGE='%s'\n", string_text(value));
    } else {
        journal_line("\nERROR: CODE=, MESSAGE=\n");
    }
}
