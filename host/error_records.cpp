// The catch points' records and lines. Field texts are encoded into buffers of fixed size;
// a field that does not fit raises 1585, which is reported in place of what arrived.
#include "host/error_records.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/values/cell_layouts.h"
#include "engine/values/control_stack.h"
#include "engine/values/errors.h"
#include "host/field_codec.h"
#include "host/journal.h"
#include "host/response_stream.h"

namespace {

// Turns a caught value into output for the client or the console, and into a journal line.
// write_error_response sends and flushes the whole record before it journals, while
// write_console_error prints straight to standard output. Both sort values the same way: an error
// value, a thrown String, or the rest, where signals join by taking the type -1.
constexpr int JOURNAL_LINE_LIMIT = 4096;
// "：" (full-width colon) in Shift_JIS.
constexpr char SJIS_COLON[] = "\x81\x46";

void journal_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void journal_line(const char* format, ...)
{
    char line[JOURNAL_LINE_LIMIT];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would need, not what it stored: a line of 5000
    // bytes gives 5000 and is cut to the 4095 bytes that are in the buffer.
    if (n > static_cast<int>(sizeof line) - 1)
        n = sizeof line - 1;
    if (n > 0)
        journal_append(line, n);
}

// The S record of a value, built whole before anything is written, so that a field that
// does not fit (1585) leaves no part of it in the response.
std::string error_record(ValueHandle value)
{
    std::string record = "S";
    char* start;
    int type = is_signal(value) ? -1 : value_type(value);
    if (type == TYPE_ERROR) {
        ErrorFields fields = error_fields(value);
        static char code_field[256];
        // The buffer is shared by successive calls, so its contents must be copied into the record
        // at once. Ten bytes go to the header and one to the NUL, which leaves 4085 for the
        // encoded message; an escaped byte uses three of them.
        static char message_field[4096];
        int32_t n = encode_field_in_place(fields.code, fields.code_length, code_field, sizeof code_field, &start);
        record.append(start, static_cast<size_t>(n));
        n = encode_field_in_place(fields.message, fields.message_length, message_field, sizeof message_field, &start);
        record.append(start, static_cast<size_t>(n));
    } else if (type == TYPE_STRING) {
        static char string_field[16384];
        int32_t n = encode_field_in_place(string_text(value), string_length(value), string_field, sizeof string_field,
                                          &start);
        // A thrown String has no code, so an empty field takes its place: class '1' for one length
        // digit, then the length 0.
        record += "10";
        record.append(start, static_cast<size_t>(n));
    } else {
        record += "1010";
    }
    return record;
}

void write_journal_line(ValueHandle value, bool second)
{
    int type = is_signal(value) ? -1 : value_type(value);
    if (type == TYPE_ERROR) {
        ErrorFields fields = error_fields(value);
        // The copies give "%s" a NUL right at the stated length.
        std::string code(fields.code, static_cast<size_t>(fields.code_length));
        std::string message(fields.message, static_cast<size_t>(fields.message_length));
        if (second)
            journal_line("\nERROR: CODE=%s, MESSAGE='%s'\n", code.c_str(), message.c_str());
        else
            journal_line("\n%s\n", message.c_str());
    } else if (type == TYPE_STRING) {
        journal_line("\nERROR: MESSAGE='%s'\n", string_text(value));
    } else {
        journal_line("\nERROR: CODE=, MESSAGE=\n");
    }
}

}  // namespace

void write_error_response(ValueHandle value, bool second)
{
    std::string record;
    try {
        record = error_record(value);
    } catch (const ScriptJump& jump) {
        // The nested call writes both the record and the journal line for the 1585 error, so the
        // value that did not fit gets neither; returning here keeps a second record out of the
        // response.
        write_error_response(jump.value, second);  // 1585: a field did not fit; reported in its place
        return;
    }
    response_write(record.data(), record.size());
    response_flush();
    write_journal_line(value, second);
}

void write_console_error(ValueHandle value)
{
    int type = value_type(value);
    if (is_signal(value))
        type = -1;
    if (type == TYPE_ERROR) {
        ErrorFields fields = error_fields(value);
        std::printf("ERROR  %.*s%s%.*s", static_cast<int>(fields.code_length), fields.code, SJIS_COLON,
                    static_cast<int>(fields.message_length), fields.message);
        // The journal line carries the message alone; the code appears just on the console.
        std::string message(fields.message, static_cast<size_t>(fields.message_length));
        journal_line("\n%s\n", message.c_str());
    } else if (type == TYPE_STRING) {
        std::printf("ERROR%s %s", SJIS_COLON, string_text(value));
        journal_line("\nERROR%s %s\n", SJIS_COLON, string_text(value));
    } else {
        // Nothing is printed for such a value, but the journal still notes that the call ended
        // this way.
        journal_line("\nERROR%s\n", SJIS_COLON);
    }
    std::fflush(stdout);
}
