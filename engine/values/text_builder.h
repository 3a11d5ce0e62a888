// TextBuilder: the one growable text buffer. It starts on a caller's static or stack buffer
// (or on none) and moves to the heap when it grows. The builder owns its heap block and frees
// it when it goes out of scope, so a raise while text is being collected loses nothing.
#pragma once
#include <cstdint>

#include "engine/values/buffer_sizes.h"

constexpr int64_t TEXT_BUILDER_GROWTH = buffer_size(16384, 16);  // added beyond the need when a builder grows

struct TextBuilder {
    int32_t capacity;
    int32_t used;
    int32_t owned;  // 1 once text is a heap block of this builder's own
    char* text;

    // Starts on buffer, which must outlive the builder; used is 0 and the text is empty.
    TextBuilder(char* buffer, int32_t buffer_capacity);
    // Starts on no buffer: the first reserve moves the text to the heap.
    TextBuilder() : TextBuilder(nullptr, 0) {}
    ~TextBuilder();
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;
};

// Makes room for n more bytes after the used ones, with two to spare (a NUL among them):
// nothing happens while used + 2 + n < capacity; otherwise the text moves to a heap block of
// capacity + n + growth bytes (growth at least half the old capacity, short of the size
// limit), its old capacity bytes copied. Raises 1400 when the heap
// refuses or the capacity would pass 2^31 - 1, leaving the builder as it was.
void grow_text_builder(TextBuilder& builder, int64_t n, int64_t growth);
inline void text_builder_reserve(TextBuilder& builder, int64_t n, int64_t growth = TEXT_BUILDER_GROWTH)
{
    if (static_cast<int64_t>(builder.used) + 2 + n >= builder.capacity)
        grow_text_builder(builder, n, growth);  // the room check stays inline: most calls have room
}

// Replaces the text by a fresh heap block of capacity bytes; the old contents are dropped
// and used becomes 0. Raises 1400 when the heap refuses or capacity passes 2^31 - 1, leaving
// the builder as it was.
void text_builder_renew(TextBuilder& builder, int64_t capacity);

// Appends n bytes and keeps a NUL after the used bytes.
void text_builder_append(TextBuilder& builder, const char* bytes, int32_t n);
