// Raised errors: the error rows, the ErrorRecord value, the run-time and parse-error raisers
// and the diagnostic line. A raise never returns: it throws a ScriptJump to a control frame.
#pragma once
#include <cstdint>
#include <iterator>

#include "engine/values/value_cells.h"

constexpr int MESSAGE_LIMIT = 16383;
extern char message_buffer[MESSAGE_LIMIT + 1];  // the last raised message

// ErrorRecord origin byte.
constexpr uint8_t ERROR_ORIGIN_NUMBER = 0;
constexpr uint8_t ERROR_ORIGIN_TEXT = 1;
constexpr uint8_t ERROR_ORIGIN_NONE = 9;

// What a raise, a throw or any other jump carries to its target frame.
struct ScriptJump {
    int32_t target;     // control frame index
    uint32_t value;     // a value handle or a signal
};

extern int entry_call_running;
extern int exception_pending;
extern int running_module;
extern uint32_t running_position;  // PositionWord: line in bits 0-15, column above
extern uint16_t parse_line;        // the compiler's line counter
extern int console_mode;

// One name per row of errors.def: ERR_NO_MEMORY names E(1400, NO_MEMORY, ...).
enum ErrorId : uint16_t {
#define E(code, name, text) ERR_##name,
#include "engine/values/errors.def"
#undef E
    ERROR_ROW_COUNT
};

// Each row's text as a named constant array, which both g++ and clang check formats against.
namespace error_texts {
#define E(code, name, text) inline constexpr char ERR_##name[] = text;
#include "engine/values/errors.def"
#undef E
}  // namespace error_texts

struct ErrorRow {
    int code;
    const char* name;  // the row's name without ERR_
    const char* text;  // a printf format
};
inline constexpr ErrorRow ERROR_ROWS[] = {
#define E(code, name, text) {code, #name, error_texts::ERR_##name},
#include "engine/values/errors.def"
#undef E
};
static_assert(std::size(ERROR_ROWS) == ERROR_ROW_COUNT);

// Takes an ErrorId only, so that a bare code cannot index the table.
constexpr const ErrorRow& error_row(ErrorId id) { return ERROR_ROWS[id]; }

// The raisers: the message is the head ("EVAL ERROR <code> (module:line:column) : " or
// "PARSE ERROR <code> (module:line) : ") and format's text.
[[noreturn]] void raise_eval_message(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void raise_parse_message(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));

// raise_eval_error(ERR_X, arguments...) raises row X: its code, its text formatted from the
// arguments. row must be an ERR_ name: its text reaches the raiser as a constant array, so
// -Wformat checks the arguments against it.
#define raise_eval_error(row, ...) \
    raise_eval_message(error_row(row).code, error_texts::row __VA_OPT__(, ) __VA_ARGS__)
#define raise_parse_error(row, ...) \
    raise_parse_message(error_row(row).code, error_texts::row __VA_OPT__(, ) __VA_ARGS__)

// Raise a row chosen at run time: raise_eval_row and the first raise_parse_row for a row
// whose text takes no arguments, the second raise_parse_row for one whose text takes one %s.
[[noreturn]] void raise_eval_row(ErrorId id);
[[noreturn]] void raise_parse_row(ErrorId id);
[[noreturn]] void raise_parse_row(ErrorId id, const char* text);

// The allocation failure every storage owner raises.
[[noreturn]] inline void raise_no_memory() { raise_eval_error(ERR_NO_MEMORY); }

void debug_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A new ErrorRecord (count 0); texts longer than the 16-bit length fields are cut.
ValueHandle make_error_record(uint8_t origin, const char* code, int32_t code_length, const char* message,
                              int32_t message_length);
// A new ErrorRecord of the out-of-memory row, for the catch points that must answer when the
// raised value itself could not be made.
ValueHandle make_no_memory_record();
struct ErrorFields {
    uint8_t origin;
    const char* code;
    int32_t code_length;
    const char* message;
    int32_t message_length;
};
ErrorFields error_fields(ValueHandle error);

// Takes, in the load phase, the record a raise falls back on when its own value cannot be made.
void prepare_error_fallback();
