// The text of a value: value_to_text (a value's plain text at the start of a buffer) and
// append_value_text (a value's text, strings optionally quoted, at the buffer's position).
#pragma once
#include <cstdint>
#include <cstdlib>

#include "engine/values/value_cells.h"

// A growable text buffer: the caller's own storage or a heap block (owned), its capacity and
// the write position. When more room is needed a larger heap block replaces the text (the
// old block freed when owned); the buffer frees an owned block when it goes, so a raise in
// the middle of writing leaks nothing. After every write the text is zero-ended and at least
// 24 bytes stay free.
struct TextBuffer {
    char* text = nullptr;
    int32_t capacity = 0;
    bool owned = false;
    int32_t position = 0;

    TextBuffer() = default;
    TextBuffer(char* initial, int32_t initial_capacity) : text(initial), capacity(initial_capacity) {}
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer()
    {
        if (owned)
            std::free(text);
    }
};

// Writes the value's plain text at the start of the buffer, sets *length and the position
// to its length and returns the text. Strings stand bare; inside containers they are quoted.
// Raises 2522 "データの型不正" for a value that has no text (a function, an index key) or one
// nested more than 1000 containers deep (a container that holds itself); an element without
// text raises 2520 from append_value_text.
char* value_to_text(ValueHandle value, int32_t* length, TextBuffer& buffer);

// Appends the value's text at the buffer's position and advances it. quote (0 or 1) puts
// strings between double quotes, for this value and the elements of its arrays; object
// members are always quoted and their keys stand between apostrophes.
// Raises 2520 "データの型不正" as value_to_text raises 2522.
char* append_value_text(ValueHandle value, TextBuffer& buffer, int quote);

// The text forms of the value kinds that the built-ins define, set by the built-ins at
// start-up (install_builtin_hooks). A kind whose form is not set has no text (it raises as a
// function does).
struct BuiltinTextForms {
    // A Date's "yyyy-mm-dd hh:mm:ss", with ".mmm" when the milliseconds are not 0, written into
    // the buffer (cut to its size); returns the length the whole text has.
    int32_t (*date_text)(ValueHandle date, char* buffer, int32_t size);
    // "/", a RegExp's source, "/" and its option letters, appended at position into buffer
    // (capacity bytes; owned when allocated here, freed once replaced); returns the new position.
    int32_t (*regexp_text)(char*& buffer, int32_t position, int32_t& capacity, bool& owned, ValueHandle regexp);
};
extern BuiltinTextForms builtin_text_forms;
