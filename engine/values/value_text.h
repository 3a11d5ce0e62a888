// The text of a value: value_to_text (a value's plain text at the start of a buffer) and
// append_value_text (a value's text, strings optionally quoted, at the buffer's position).
#pragma once
#include <cstdint>

#include "engine/values/text_builder.h"
#include "engine/values/value_cells.h"

// The text goes into a TextBuilder at its used bytes; after every write the text is
// zero-ended and at least 24 bytes stay free.

// Writes the value's plain text at the start of the buffer, sets *length and the used
// count to its length and returns the text. Strings stand bare; inside containers they are quoted.
// Raises 2522 "データの型不正" for a value that has no text (a function, an index key) or one
// nested more than 1000 containers deep (a container that holds itself); an element without
// text raises 2520 from append_value_text.
char* value_to_text(ValueHandle value, int32_t* length, TextBuilder& buffer);

// Appends the value's text after the buffer's used bytes and advances them. quote (0 or 1) puts
// strings between double quotes, for this value and the elements of its arrays; object
// members are always quoted and their keys stand between apostrophes.
// Raises 2520 "データの型不正" as value_to_text raises 2522.
char* append_value_text(ValueHandle value, TextBuilder& buffer, int quote);

// The text forms of the value kinds that the built-ins define, set by the built-ins at
// start-up (install_builtin_hooks). A kind whose form is not set has no text (it raises as a
// function does).
struct BuiltinTextForms {
    // A Date's "yyyy-mm-dd hh:mm:ss", with ".mmm" when the milliseconds are not 0, written into
    // the buffer (cut to its size); returns the length the whole text has.
    int32_t (*date_text)(ValueHandle date, char* buffer, int32_t size);
    // "/", a RegExp's source, "/" and its option letters, appended to the text.
    void (*regexp_text)(TextBuilder& text, ValueHandle regexp);
};
extern BuiltinTextForms builtin_text_forms;
