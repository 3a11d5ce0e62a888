// The raisers: the message with its head, the error value, the journal line and the jump
// to the catch point that the landing rules choose.
#include "engine/values/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/values/cell_layouts.h"
#include "engine/values/control_stack.h"
#include "engine/values/debugger_hooks.h"
#include "engine/values/host_services.h"

// Turns an error code and a printf text into a thrown jump. The raisers build head and text in
// message_buffer; deliver_raise then makes the error value, journals the message and throws to
// frame 0 or to the innermost catch frame. While a value is being made, raise_depth is above zero,
// so a failure there ends in the fallback record instead of recursion. prepare_error_fallback has
// to run beforehand for that record to exist.
char message_buffer[MESSAGE_LIMIT + 1];
int entry_call_running = 0;
int exception_pending = 0;
int running_module = 0;
uint32_t running_position = 0;
uint16_t parse_line = 0;
int console_mode = 0;

namespace {

constexpr int FALLBACK_MESSAGE_LIMIT = 1023;
StorageHandle fallback_record = 0;
bool fallback_ready = false;
int raise_depth = 0;  // raises under way: one inside another is an allocation failure of the first

// Both lengths are stored in 16 bits, so 70000 becomes 65535.
int32_t clamp_u16(int32_t n) { return n < 0 ? 0 : n > 0xFFFF ? 0xFFFF : n; }

// The caller provides room for both texts, two zero bytes after the code and one after the
// message. The message position follows from the code length, so readers must compute it from the
// same stored length.
void write_record(uint8_t* record, uint8_t count, uint8_t origin, const char* code, int32_t code_length,
                  const char* message, int32_t message_length)
{
    record[0] = static_cast<uint8_t>(count << 4 | TYPE_ERROR);
    set_error_origin(record, origin);
    set_error_message_length(record, static_cast<uint16_t>(message_length));
    set_error_code_length(record, static_cast<uint16_t>(code_length));
    char* code_text = error_code_text(record);
    std::memcpy(code_text, code, code_length);
    code_text[code_length] = 0;
    code_text[code_length + 1] = 0;
    uint8_t* message_text = record + error_message_offset(code_length);
    std::memcpy(message_text, message, message_length);
    message_text[message_length] = 0;
}

// The destructor also runs when a nested raise throws out of the guarded block, so the counter
// returns to zero on that path too.
struct DepthGuard {
    DepthGuard() { raise_depth++; }
    ~DepthGuard() { raise_depth--; }
};

// A raise inside another raise means the first could not get storage for its value or its
// journal line: the second takes the permanent fallback record and journals nothing, so
// that raising never loops.
ValueHandle make_fallback_value(const char* code_text, int code_length, const char* text, int32_t length)
{
    // Without the prepared record the raise carries undefined, because allocating here could fail
    // again.
    if (!fallback_ready)
        return VALUE_UNDEFINED;
    // The record was sized for 1023 message bytes. There is just one, so each use overwrites the
    // text of the one before.
    int32_t n = length > FALLBACK_MESSAGE_LIMIT ? FALLBACK_MESSAGE_LIMIT : length;
    write_record(storage_ptr(fallback_record), REF_PERMANENT, ERROR_ORIGIN_NUMBER, code_text, code_length, text, n);
    return make_handle(TYPE_ERROR, fallback_record);
}

[[noreturn]] void deliver_raise(int code, bool parse_error)
{
    auto length = static_cast<int32_t>(std::strlen(message_buffer));
    char code_text[16];
    int code_length = std::snprintf(code_text, sizeof code_text, "%d", code);
    ValueHandle error;
    // A nested raise comes from the guarded block below. It throws through the first raise, which
    // then never reaches its own jump, so the nested error is the one delivered.
    if (raise_depth > 0) {
        error = make_fallback_value(code_text, code_length, message_buffer, length);
    } else {
        // The guard's scope closes before the jump is thrown, so code that catches this error can
        // raise again normally.
        DepthGuard guard;
        error = make_error_record(ERROR_ORIGIN_NUMBER, code_text, code_length, message_buffer, length);
        host_services.append_journal(message_buffer, length);
        host_services.append_journal("\n", 1);
    }
#if SCRIPTRUN_DEBUGGER
    if (debug_eval_mode)
        throw DebugEvalTrap{error};  // a parse error too: the debugger's expression failed
    debug_message("%s", message_buffer);
#endif
    // Parse errors and errors outside an entry call skip script catch points and leave
    // exception_pending unchanged.
    if (parse_error || entry_call_running == 0)
        jump_to_frame(0, error);
    int32_t target = find_catch_frame();
    exception_pending = 1;
    jump_to_frame(target < 0 ? 0 : target, error);
}

// Head and message go into message_buffer, formatted from a copy of the arguments' texts so
// that an argument may itself live in message_buffer.
void format_message(const char* head, const char* format, va_list args)
{
    static char scratch[MESSAGE_LIMIT + 1];
    int used = static_cast<int>(std::strlen(head));
    if (used > MESSAGE_LIMIT)
        used = MESSAGE_LIMIT;
    std::memcpy(scratch, head, used);
    // The limit is the space left after the head: a head of 30 bytes leaves 16354, the terminator
    // included.
    std::vsnprintf(scratch + used, sizeof scratch - used, format, args);
    std::memcpy(message_buffer, scratch, sizeof message_buffer);
    message_buffer[MESSAGE_LIMIT] = 0;
}

}  // namespace

ValueHandle make_error_record(uint8_t origin, const char* code, int32_t code_length, const char* message,
                              int32_t message_length)
{
    // Clamping comes before sizing, so the stored lengths and the copied bytes agree. The record
    // gets the message length plus 36, or the exact layout size if that is larger.
    code_length = clamp_u16(code_length);
    message_length = clamp_u16(message_length);
    int32_t size = message_length + 36;
    if (error_record_bytes(code_length, message_length) > size)
        size = static_cast<int32_t>(error_record_bytes(code_length, message_length));
    uint8_t* record;
    StorageHandle storage = alloc_storage(size, &record);
    write_record(record, 0, origin, code, code_length, message, message_length);
    return make_handle(TYPE_ERROR, storage);
}

// The low 24 bits of the handle are the storage handle. The returned texts point into the record
// and are not copies, so they last only as long as its storage.
ErrorFields error_fields(ValueHandle error)
{
    const uint8_t* record = storage_ptr(error & 0xFFFFFF);
    ErrorFields fields;
    fields.origin = error_origin(record);
    fields.message_length = error_message_length(record);
    fields.code_length = error_code_length(record);
    fields.code = error_code_text(record);
    fields.message = reinterpret_cast<const char*>(record + error_message_offset(fields.code_length));
    return fields;
}

// Storage is taken early because it may be unavailable when a raise needs it. The ready flag is
// set last, so a failed allocation leaves it false.
void prepare_error_fallback()
{
    uint8_t* record;
    fallback_record = alloc_storage(FALLBACK_MESSAGE_LIMIT + 36, &record);
    record[0] = static_cast<uint8_t>(REF_PERMANENT << 4 | TYPE_ERROR);
    fallback_ready = true;
}

void raise_eval_message(int code, const char* format, ...)
{
    char head[256];
    // The position word holds the line in its low half: 0x0005000C prints as 12:5.
    std::snprintf(head, sizeof head, "EVAL ERROR %d (%s:%d:%d) : ", code, host_services.module_path(running_module),
                  static_cast<int>(running_position & 0xFFFF), static_cast<int>(running_position >> 16));
    va_list args;
    va_start(args, format);
    format_message(head, format, args);
    va_end(args);
    deliver_raise(code, false);
}

// The row's text is its format; a row without arguments has no conversions in it, a row
// raised with one text has one %s.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void raise_eval_row(ErrorId id) { raise_eval_message(error_row(id).code, error_row(id).text); }
void raise_parse_row(ErrorId id) { raise_parse_message(error_row(id).code, error_row(id).text); }
void raise_parse_row(ErrorId id, const char* text)
{
    raise_parse_message(error_row(id).code, error_row(id).text, text);
}
#pragma GCC diagnostic pop

// The location comes from the module being loaded and the compiler's line counter, and no column
// is printed.
void raise_parse_message(int code, const char* format, ...)
{
    char head[256];
    std::snprintf(head, sizeof head, "PARSE ERROR %d (%s:%d) : ", code, host_services.module_path(loading_module),
                  static_cast<int>(parse_line));
    va_list args;
    va_start(args, format);
    format_message(head, format, args);
    va_end(args);
    deliver_raise(code, true);
}

// Text goes to an attached debugger when console mode is off, to stdout when it is on, and is
// otherwise dropped.
void debug_message(const char* format, ...)
{
#if SCRIPTRUN_DEBUGGER
    if (!console_mode && debugger_attached) {
        char text[12267 + 1];
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        // vsnprintf returns the length it wanted to write, not what fitted: 20000 is cut to 12267,
        // and a negative result sends an empty text.
        int32_t length = n < 0 ? 0 : n >= static_cast<int>(sizeof text) ? static_cast<int>(sizeof text) - 1 : n;
        debugger_hooks.send_text('D', text, length);
        return;
    }
#endif
    if (!console_mode)
        return;
    constexpr int limit = SCRIPTRUN_DEBUGGER ? 12287 : 4095;
    char text[limit + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The row's text is copied unformatted, leaving message_buffer and the journal alone. Twelve bytes
// hold the longest int, -2147483648, with its terminator.
ValueHandle make_no_memory_record()
{
    const ErrorRow& row = error_row(ERR_NO_MEMORY);
    char code[12];
    int n = std::snprintf(code, sizeof code, "%d", row.code);
    return make_error_record(ERROR_ORIGIN_NUMBER, code, n, row.text, static_cast<int32_t>(std::strlen(row.text)));
}
