// Raised errors: the ErrorRecord value, the run-time and parse-error raisers and the
// diagnostic line. A raise never returns: it throws a ScriptJump to a control frame.
#pragma once
#include <cstdint>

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

[[noreturn]] void raise_eval_error(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void raise_parse_error(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
void debug_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A new ErrorRecord (count 0); texts longer than the 16-bit length fields are cut.
ValueHandle make_error_record(uint8_t origin, const char* code, int32_t code_length, const char* message,
                              int32_t message_length);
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
