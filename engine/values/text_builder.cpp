// The growable text buffer: growth onto the heap, replacement and appends.
#include "engine/values/text_builder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/values/buffer_sizes.h"
#include "engine/values/errors.h"

namespace {

char* alloc_text(int64_t capacity)
{
    if (capacity > INT32_MAX)
        raise_no_memory();
    char* block = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
    if (!block)
        raise_no_memory();
    return block;
}

}  // namespace

TextBuilder::TextBuilder(char* buffer, int32_t buffer_capacity)
    : capacity(buffer_capacity), used(0), owned(0), text(buffer)
{
    if (buffer && buffer_capacity > 0)
        buffer[0] = 0;
}

TextBuilder::~TextBuilder()
{
    if (owned)
        std::free(text);
}

void grow_text_builder(TextBuilder& builder, int64_t n, int64_t growth)
{
    // Half the old capacity at least, so that a text built by many appends is copied a
    // bounded number of times; near the size limit only what was asked for.
    int64_t extra = std::max(growth, static_cast<int64_t>(builder.capacity) / 2);
    int64_t capacity = static_cast<int64_t>(builder.capacity) + n + extra;
    if (capacity > INT32_MAX)
        capacity = static_cast<int64_t>(builder.capacity) + n + growth;
    char* block = alloc_text(capacity);  // may raise: the builder still owns its old text
    if (builder.capacity > 0)
        std::memcpy(block, builder.text, static_cast<size_t>(builder.capacity));
    if (builder.owned)
        std::free(builder.text);
    builder.text = block;
    builder.capacity = static_cast<int32_t>(capacity);
    builder.owned = 1;
}

void text_builder_renew(TextBuilder& builder, int64_t capacity)
{
    if (capacity < 1)
        capacity = 1;
    char* block = alloc_text(capacity);
    if (builder.owned)
        std::free(builder.text);
    builder.text = block;
    builder.capacity = static_cast<int32_t>(capacity);
    builder.owned = 1;
    builder.used = 0;
    block[0] = 0;
}

void text_builder_append(TextBuilder& builder, const char* bytes, int32_t n)
{
    if (n <= 0)
        return;
    text_builder_reserve(builder, n);
    std::memcpy(builder.text + builder.used, bytes, static_cast<size_t>(n));
    builder.used += n;
    builder.text[builder.used] = 0;
}
