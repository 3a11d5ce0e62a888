// TextBuilder: a growable text buffer that starts on a caller's static or stack buffer and
// moves to the heap when it grows. The builder owns its heap block and frees it when it goes
// out of scope, so a raise while text is being collected loses nothing.
#pragma once
#include <cstdint>

struct TextBuilder {
    int32_t capacity;
    int32_t used;
    int32_t owned;  // 1 once text is a heap block of this builder's own
    char* text;

    // Starts on buffer, which must outlive the builder; used is 0 and the text is empty.
    TextBuilder(char* buffer, int32_t buffer_capacity);
    ~TextBuilder();
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;
};

// Makes room for n more bytes after the used ones, with two to spare (a NUL among them):
// nothing happens while used + 2 + n < capacity; otherwise the text moves to a heap block of
// capacity + n + 16384 bytes, its old capacity bytes copied. Raises 1400 when the heap refuses.
void text_builder_reserve(TextBuilder& builder, int32_t n);

// Replaces the text by a fresh heap block of capacity bytes; the old contents are dropped
// and used becomes 0. Raises 1400 when the heap refuses, leaving the builder as it was.
void text_builder_renew(TextBuilder& builder, int32_t capacity);

// Appends n bytes and keeps a NUL after the used bytes.
void text_builder_append(TextBuilder& builder, const char* bytes, int32_t n);
