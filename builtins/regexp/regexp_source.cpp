// Rebuilds the text of a compiled pattern node by node: literal units as UTF-8, classes with
// their members compressed into ranges, quantifiers, and groups and lookarounds by recursion
// into their own patterns. Named groups lose their names; folded letters stay folded.
#include "builtins/regexp/regexp_source.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "builtins/regexp/regexp_nodes.h"
#include "builtins/utf16_text.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"

namespace {

constexpr int32_t SCRATCH_BYTES = 8192;

// The shared scratch text of unit conversions and class member texts.
char scratch_initial[SCRATCH_BYTES];
char* pattern_scratch = scratch_initial;
int32_t scratch_capacity = SCRATCH_BYTES;
bool scratch_owned = false;

char quantifier_text[40];

char* allocate_bytes(int64_t n)
{
    auto* block = static_cast<char*>(n > 0 && n < INT32_MAX ? std::malloc(static_cast<size_t>(n)) : nullptr);
    if (!block)
        raise_eval_error(1400, "メモリ領域を取得できません");
    return block;
}

void reserve_scratch(int32_t units)
{
    int64_t needed = 4 * static_cast<int64_t>(units);
    if (needed < scratch_capacity)
        return;
    char* block = allocate_bytes(needed + 10);
    if (scratch_owned)
        std::free(pattern_scratch);
    pattern_scratch = block;
    scratch_capacity = static_cast<int32_t>(needed + 2);
    scratch_owned = true;
}

// Room for needed more bytes after position; a new buffer keeps the old content.
char* reserve_text_space(char*& buffer, int32_t position, int32_t needed, int32_t& capacity, bool& owned)
{
    if (static_cast<int64_t>(position) + needed + 2 < capacity)
        return buffer;
    int64_t grown = static_cast<int64_t>(capacity) + needed + 2052;
    char* block = allocate_bytes(grown);
    std::memcpy(block, buffer, static_cast<size_t>(capacity));
    if (owned)
        std::free(buffer);
    buffer = block;
    capacity = static_cast<int32_t>(grown);
    owned = true;
    return buffer;
}

// An output buffer that frees its owned block when it goes, a raise included.
struct OutText {
    char* text;
    int32_t position = 0;
    int32_t capacity;
    bool owned = false;
    OutText(char* initial, int32_t size) : text(initial), capacity(size) {}
    OutText(const OutText&) = delete;
    ~OutText()
    {
        if (owned)
            std::free(text);
    }
    void put(const char* bytes, int32_t n)
    {
        reserve_text_space(text, position, n, capacity, owned);
        std::memcpy(text + position, bytes, static_cast<size_t>(n));
        position += n;
        text[position] = 0;
    }
    void put(const char* bytes) { put(bytes, static_cast<int32_t>(std::strlen(bytes))); }
};

int32_t convert_to_scratch_utf8(const uint16_t* units, int32_t count)
{
    reserve_scratch(count);
    int32_t n = convert_utf16_to_utf8(units, count, pattern_scratch, scratch_capacity - 2);
    if (n <= 0)
        raise_eval_error(5055, "正規表現のエンコード不正");
    return n;
}

void put_utf8_unit(uint16_t u, char*& p)
{
    if (u < 0x80) {
        *p++ = static_cast<char>(u);
    } else if (u < 0x800) {
        *p++ = static_cast<char>(0xC0 | u >> 6);
        *p++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
        *p++ = static_cast<char>(0xE0 | u >> 12);
        *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (u & 0x3F));
    }
}

// The member text of a class in pattern_scratch: runs of 5 or more consecutive members as
// first-last, the rest one by one; a 0 member ends the text.
int32_t format_class_members(const uint16_t* members, int32_t count, uint8_t bits)
{
    reserve_scratch(count + 1);
    char* p = pattern_scratch;
    int32_t i = 0;
    while (i < count && members[i] != 0) {
        int32_t j = i;
        while (j + 1 < count && members[j + 1] != 0 && members[j + 1] == members[j] + 1)
            ++j;
        if (j - i + 1 >= 5) {
            put_utf8_unit(members[i], p);
            *p++ = '-';
            put_utf8_unit(members[j], p);
        } else {
            for (int32_t k = i; k <= j; ++k)
                put_utf8_unit(members[k], p);
        }
        i = j + 1;
    }
    *p = 0;
    int32_t n = static_cast<int32_t>(p - pattern_scratch);
    if (n == 0 && bits == 0)
        raise_eval_error(5060, "正規表現のエンコード不正");
    return n;
}

const char* format_quantifier(const RegexpNode& node)
{
    switch (node.quantifier & 0x3F) {
    case 0: return "";
    case QUANT_EXACT: std::snprintf(quantifier_text, sizeof quantifier_text, "{%d}", node.min_count); break;
    case QUANT_OPTIONAL: return "?";
    case QUANT_RANGE:
        std::snprintf(quantifier_text, sizeof quantifier_text, "{%d,%d}", node.min_count, node.max_count);
        break;
    case QUANT_OPEN:
        if (node.min_count == 0)
            return "*";
        if (node.min_count == 1)
            return "+";
        std::snprintf(quantifier_text, sizeof quantifier_text, "{%d,}", node.min_count);
        break;
    case QUANT_OPTIONAL | QUANT_LAZY: return "??";
    case QUANT_RANGE | QUANT_LAZY:
        std::snprintf(quantifier_text, sizeof quantifier_text, "{%d,%d}?", node.min_count, node.max_count);
        break;
    case QUANT_OPEN | QUANT_LAZY:
        std::snprintf(quantifier_text, sizeof quantifier_text, "{%d,}?", node.min_count);
        break;
    default: raise_eval_error(5050, "正規表現の{min,max}不正");
    }
    return quantifier_text;
}

// Units of the pool from offset, copied out (the pool is unaligned in its record).
struct PoolUnits {
    uint16_t local[256];
    uint16_t* units = local;
    PoolUnits(const uint8_t* pool, int32_t offset, int32_t count)
    {
        if (count + 1 > 256)
            units = static_cast<uint16_t*>(static_cast<void*>(allocate_bytes(2 * (static_cast<int64_t>(count) + 1))));
        std::memcpy(units, pool + 2 * offset, static_cast<size_t>(2 * count));
        units[count] = 0;
    }
    PoolUnits(const PoolUnits&) = delete;
    ~PoolUnits()
    {
        if (units != local)
            std::free(units);
    }
};

void append_source(OutText& out, ValueHandle regexp);

// The text of a sub-pattern in a working buffer of its own.
struct SubText {
    char initial[SCRATCH_BYTES];
    OutText out{initial, SCRATCH_BYTES};
    explicit SubText(ValueHandle pattern)
    {
        out.text[0] = 0;
        append_source(out, pattern);
    }
};

void put_lookaround(OutText& out, uint8_t kind, ValueHandle pattern)
{
    SubText sub(pattern);
    const char* open = kind == LOOKAHEAD ? "(?=" : kind == NEGATIVE_LOOKAHEAD ? "(?!" : kind == LOOKBEHIND ? "(?<=" : "(?<!";
    out.put(open);
    out.put(sub.out.text, sub.out.position);
    out.put(")");
}

const char* const ESCAPE_NODE_TEXT[] = {"\\w", "\\W", "\\d", "\\D", "\\s", "\\S"};

void render_node(OutText& out, const uint8_t* pool, const RegexpNode& node)
{
    switch (node.opcode) {
    case NODE_RUN:
    case NODE_UNIT: {
        PoolUnits units(pool, node.pool_offset, node.unit_count);
        int32_t n = convert_to_scratch_utf8(units.units, node.unit_count);
        out.put(pattern_scratch, n);
        if (node.opcode == NODE_UNIT)
            out.put(format_quantifier(node));
        return;
    }
    case NODE_LINE_START: out.put("^"); return;
    case NODE_LINE_END: out.put("$"); return;
    case NODE_CLASS:
    case NODE_NEGATED_CLASS: {
        char escapes[100];
        write_class_escape_text(node.tag, escapes);
        out.put(node.opcode == NODE_CLASS ? "[" : "[^");
        out.put(escapes);
        PoolUnits units(pool, node.pool_offset, node.unit_count);
        int32_t n = format_class_members(units.units, node.unit_count, node.tag);
        out.put(pattern_scratch, n);
        out.put("]");
        out.put(format_quantifier(node));
        return;
    }
    case NODE_WORD:
    case NODE_NOT_WORD:
    case NODE_DIGIT:
    case NODE_NOT_DIGIT:
    case NODE_SPACE:
    case NODE_NOT_SPACE:
        out.put(ESCAPE_NODE_TEXT[node.opcode - NODE_WORD]);
        out.put(format_quantifier(node));
        return;
    case NODE_BOUNDARY: out.put("\\b"); return;
    case NODE_NOT_BOUNDARY: out.put("\\B"); return;
    case NODE_ANY:
        out.put(".");
        out.put(format_quantifier(node));
        return;
    case NODE_BACKREFERENCE: {
        char text[16];
        out.put(text, std::snprintf(text, sizeof text, "\\%d", node.tag));
        out.put(format_quantifier(node));
        return;
    }
    case NODE_ANY_UNIT:
        out.put("[^]");
        out.put(format_quantifier(node));
        return;
    case NODE_CAPTURE:
    case NODE_GROUP: {
        SubText sub(node.sub_pattern);
        out.put(node.opcode == NODE_CAPTURE ? "(" : "(?:");
        out.put(sub.out.text, sub.out.position);
        out.put(")");
        if (node.opcode == NODE_GROUP)
            out.put(format_quantifier(node));
        return;
    }
    default: raise_eval_error(5065, "正規表現のコマンド不正");
    }
}

void render_nodes_source(OutText& out, const uint8_t* pool, const uint8_t* list, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        RegexpNode node = read_regexp_node(list, i);
        if (node.lookaround == LOOKBEHIND || node.lookaround == NEGATIVE_LOOKBEHIND)
            put_lookaround(out, node.lookaround, node.sub_pattern);
        render_node(out, pool, node);
        if (node.lookaround == LOOKAHEAD || node.lookaround == NEGATIVE_LOOKAHEAD)
            put_lookaround(out, node.lookaround, node.sub_pattern);
    }
}

// Copies a finished text into the caller's buffer, growing it; the caller's buffer is only
// touched once nothing can raise any more but the allocation.
int32_t hand_back(const OutText& out, char*& buffer, int32_t position, int32_t& capacity, bool& owned)
{
    reserve_text_space(buffer, position, out.position + 1, capacity, owned);
    std::memcpy(buffer + position, out.text, static_cast<size_t>(out.position));
    buffer[position + out.position] = 0;
    return position + out.position;
}

void append_source(OutText& out, ValueHandle regexp)
{
    int32_t n = regexp_node_count(regexp);
    if (regexp_options(regexp) & OPTION_BRANCH_LIST) {
        for (int32_t i = 0; i < n; ++i) {
            if (i)
                out.put("|");
            append_source(out, regexp_branch(regexp, i));
        }
        return;
    }
    render_nodes_source(out, regexp_pool(regexp), n ? regexp_items(regexp) : nullptr, n);
}

}  // namespace

char* write_class_escape_text(uint8_t bits, char* buffer)
{
    char* p = buffer;
    for (int k = 0; k < 6; ++k) {
        if (bits & (1 << k)) {
            std::memcpy(p, ESCAPE_NODE_TEXT[k], 2);
            p += 2;
        }
    }
    *p = 0;
    return buffer;
}

int32_t regexp_to_source(char*& buffer, int32_t position, int32_t& capacity, bool& owned, ValueHandle regexp)
{
    char initial[SCRATCH_BYTES];
    OutText out(initial, SCRATCH_BYTES);
    initial[0] = 0;
    append_source(out, regexp);
    return hand_back(out, buffer, position, capacity, owned);
}

int32_t write_regexp_value_text(char*& buffer, int32_t position, int32_t& capacity, bool& owned,
                                ValueHandle regexp)
{
    char initial[SCRATCH_BYTES];
    OutText out(initial, SCRATCH_BYTES);
    out.put("/");
    append_source(out, regexp);
    out.put("/");
    uint8_t options = regexp_options(regexp);
    const struct {
        uint8_t bit;
        const char* letter;
    } LETTERS[] = {{OPTION_IGNORE_CASE, "i"}, {OPTION_MULTILINE, "m"}, {OPTION_GLOBAL, "g"},
                   {OPTION_STICKY, "y"}, {OPTION_DOT_ALL, "s"}};
    for (const auto& l : LETTERS)
        if (options & l.bit)
            out.put(l.letter);
    return hand_back(out, buffer, position, capacity, owned);
}
