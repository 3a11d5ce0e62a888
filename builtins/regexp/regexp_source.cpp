// Rebuilds the text of a compiled pattern node by node: literal units as UTF-8, classes with
// their members compressed into ranges, quantifiers, and groups and lookarounds by recursion
// into their own patterns. Named groups lose their names; folded letters stay folded.
#include "builtins/regexp/regexp_source.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "builtins/regexp/regexp_nodes.h"
#include "builtins/utf16_text.h"
#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"

namespace {

// Patterns are rendered by mutual recursion: append_source walks branches or nodes, render_node
// writes one node, and groups and lookarounds call append_source again through SubText. Literal
// units and class members pass through one shared scratch buffer that every nesting level reuses,
// so its text has to be appended to a builder before the next conversion. The two public writers
// build the whole text in a local builder and pass it to the caller's builder as the last step.
constexpr int32_t SCRATCH_BYTES = buffer_size(8192, 16);

// The shared scratch text of unit conversions and class member texts.
char scratch_initial[SCRATCH_BYTES];
char* pattern_scratch = scratch_initial;
int32_t scratch_capacity = SCRATCH_BYTES;
// False while pattern_scratch still points at the static array, which must never reach free.
bool scratch_owned = false;

// Shared result buffer of format_quantifier; the next call overwrites it.
char quantifier_text[40];

// A size of zero, a negative one or one of INT32_MAX and above raises the same memory error as a
// failed malloc, so callers can use the result unchecked.
char* allocate_bytes(int64_t n)
{
    auto* block = static_cast<char*>(n > 0 && n < INT32_MAX ? std::malloc(static_cast<size_t>(n)) : nullptr);
    if (!block)
        raise_eval_error(ERR_NO_MEMORY);
    return block;
}

// Makes room for 4 bytes per unit, more than the 3 that UTF-8 needs for one unit. Growing drops
// the old contents, so call it before writing to the scratch, and read pattern_scratch again
// afterwards. For 10000 units that do not fit, 40010 bytes are allocated and 40002 recorded as
// capacity.
void reserve_scratch(int32_t units)
{
    int64_t needed = 4 * static_cast<int64_t>(units);
    if (needed < scratch_capacity)
        return;
    // Allocated before the old block is freed, so a raise here leaves the scratch pointer and
    // capacity usable.
    char* block = allocate_bytes(needed + 10);
    if (scratch_owned)
        std::free(pattern_scratch);
    pattern_scratch = block;
    scratch_capacity = static_cast<int32_t>(needed + 2);
    scratch_owned = true;
}

void put(TextBuilder& out, const char* bytes, int32_t n) { text_builder_append(out, bytes, n); }
void put(TextBuilder& out, const char* bytes) { put(out, bytes, static_cast<int32_t>(std::strlen(bytes))); }

// Returns the byte length of the text left in pattern_scratch. A result of zero raises too, so a
// literal node must hold at least one unit.
int32_t convert_to_scratch_utf8(const uint16_t* units, int32_t count)
{
    reserve_scratch(count);
    int32_t n = convert_utf16_to_utf8(units, count, pattern_scratch, scratch_capacity - 2);
    if (n <= 0)
        raise_eval_error(ERR_REGEXP_SOURCE_BAD_ENCODING);
    return n;
}

// Encodes one unit on its own as 1 to 3 bytes and moves p past them: 0xE9 becomes C3 A9. It checks
// no bounds; the caller reserves the room.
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
    // The extra unit leaves room for the closing NUL. A range cannot overrun the reserve either:
    // it takes at most 7 bytes and stands for 5 or more members.
    reserve_scratch(count + 1);
    char* p = pattern_scratch;
    int32_t i = 0;
    while (i < count && members[i] != 0) {
        int32_t j = i;
        // Extends j while the next member is exactly one higher. Members a b c d e g give the run
        // a to e, written "a-e", then g alone; a b c d is only four long and is written out as
        // "abcd".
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
    // An empty member list is valid only when the class has set escapes, as in [\d]; with neither
    // there is nothing to write between the brackets.
    if (n == 0 && bits == 0)
        raise_eval_error(ERR_REGEXP_CLASS_BAD_ENCODING);
    return n;
}

// Returns either a literal or the shared quantifier_text, so the result must be appended before
// the next call. Only the low six bits of the quantifier select the form, and a combination
// without a case raises.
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
    // The lazy open form has no shorthand here: a minimum of 0 is written {0,}? and not *?, which
    // means the same.
    case QUANT_OPEN | QUANT_LAZY:
        std::snprintf(quantifier_text, sizeof quantifier_text, "{%d,}?", node.min_count);
        break;
    default: raise_eval_error(ERR_REGEXP_BAD_MIN_MAX);
    }
    return quantifier_text;
}

// Units of the pool from offset, copied out (the pool is unaligned in its record).
struct PoolUnits {
    // Holds up to 255 units plus the closing 0; from 256 units on the constructor allocates a
    // block, which the destructor frees.
    uint16_t local[256];
    uint16_t* units = local;
    PoolUnits(const uint8_t* pool, int32_t offset, int32_t count)
    {
        if (count + 1 > 256)
            units = static_cast<uint16_t*>(static_cast<void*>(allocate_bytes(2 * (static_cast<int64_t>(count) + 1))));
        std::memcpy(units, pool + 2 * offset, static_cast<size_t>(2 * count));
        units[count] = 0;
    }
    // A copy would share the allocated block and free it twice, or point into the other object's
    // local array.
    PoolUnits(const PoolUnits&) = delete;
    ~PoolUnits()
    {
        if (units != local)
            std::free(units);
    }
};

void append_source(TextBuilder& out, ValueHandle regexp);

// The text of a sub-pattern in a working buffer of its own.
struct SubText {
    char initial[SCRATCH_BYTES];
    TextBuilder out{initial, SCRATCH_BYTES};
    explicit SubText(ValueHandle pattern)
    {
        // An empty pattern appends nothing, so the text is ended here first.
        out.text[0] = 0;
        append_source(out, pattern);
    }
};

void put_lookaround(TextBuilder& out, uint8_t kind, ValueHandle pattern)
{
    SubText sub(pattern);
    // Any kind other than the first three is written as a negative lookbehind; render_nodes_source
    // passes only the four lookaround kinds.
    const char* open = kind == LOOKAHEAD ? "(?=" : kind == NEGATIVE_LOOKAHEAD ? "(?!" : kind == LOOKBEHIND ? "(?<=" : "(?<!";
    put(out, open);
    put(out, sub.out.text, sub.out.used);
    put(out, ")");
}

// The order is shared by two users: render_node indexes it by opcode distance from NODE_WORD, and
// write_class_escape_text by bit number. Reordering the entries, the opcodes or the bits alone
// breaks one of them.
const char* const ESCAPE_NODE_TEXT[] = {"\\w", "\\W", "\\d", "\\D", "\\s", "\\S"};

void render_node(TextBuilder& out, const uint8_t* pool, const RegexpNode& node)
{
    switch (node.opcode) {
    case NODE_RUN:
    case NODE_UNIT: {
        PoolUnits units(pool, node.pool_offset, node.unit_count);
        int32_t n = convert_to_scratch_utf8(units.units, node.unit_count);
        put(out, pattern_scratch, n);
        if (node.opcode == NODE_UNIT)
            put(out, format_quantifier(node));
        return;
    }
    case NODE_LINE_START: put(out, "^"); return;
    case NODE_LINE_END: put(out, "$"); return;
    case NODE_CLASS:
    case NODE_NEGATED_CLASS: {
        char escapes[100];
        write_class_escape_text(node.tag, escapes);
        put(out, node.opcode == NODE_CLASS ? "[" : "[^");
        // Set escapes come before the plain members wherever they stood in the pattern, so [a\d]
        // is rebuilt as [\da].
        put(out, escapes);
        PoolUnits units(pool, node.pool_offset, node.unit_count);
        int32_t n = format_class_members(units.units, node.unit_count, node.tag);
        put(out, pattern_scratch, n);
        put(out, "]");
        put(out, format_quantifier(node));
        return;
    }
    case NODE_WORD:
    case NODE_NOT_WORD:
    case NODE_DIGIT:
    case NODE_NOT_DIGIT:
    case NODE_SPACE:
    case NODE_NOT_SPACE:
        put(out, ESCAPE_NODE_TEXT[node.opcode - NODE_WORD]);
        put(out, format_quantifier(node));
        return;
    case NODE_BOUNDARY: put(out, "\\b"); return;
    case NODE_NOT_BOUNDARY: put(out, "\\B"); return;
    case NODE_ANY:
        put(out, ".");
        put(out, format_quantifier(node));
        return;
    case NODE_BACKREFERENCE: {
        char text[16];
        // snprintf fills text and returns its length before put runs, so both arguments describe
        // the finished text.
        put(out, text, std::snprintf(text, sizeof text, "\\%d", node.tag));
        put(out, format_quantifier(node));
        return;
    }
    case NODE_ANY_UNIT:
        put(out, "[^]");
        put(out, format_quantifier(node));
        return;
    case NODE_CAPTURE:
    case NODE_GROUP: {
        // The nested pattern is rendered completely before the opening parenthesis is appended; by
        // then its text is in sub, out of reach of later scratch use.
        SubText sub(node.sub_pattern);
        put(out, node.opcode == NODE_CAPTURE ? "(" : "(?:");
        put(out, sub.out.text, sub.out.used);
        put(out, ")");
        if (node.opcode == NODE_GROUP)
            put(out, format_quantifier(node));
        return;
    }
    default: raise_eval_error(ERR_REGEXP_SOURCE_UNKNOWN_NODE);
    }
}

// A lookaround is stored on the node it stands next to, so its side decides the order: a
// lookbehind is written before the node, a lookahead after it. A node for a with a lookahead for b
// gives a(?=b).
void render_nodes_source(TextBuilder& out, const uint8_t* pool, const uint8_t* list, int32_t count)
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

// Copies a finished text after the caller's used bytes, NUL-ended: the caller's builder is
// only touched once nothing can raise any more but its growth.
void hand_back(const TextBuilder& text, TextBuilder& out)
{
    // Growth comes before any change to the contents. The closing NUL needs one byte beyond
    // text.used and is not counted in out.used.
    text_builder_reserve(out, text.used);
    std::memcpy(out.text + out.used, text.text, static_cast<size_t>(text.used));
    out.used += text.used;
    out.text[out.used] = 0;
}

// With OPTION_BRANCH_LIST the node count is the number of branches, each a pattern of its own.
// Three branches of which the last is empty give "a|b|".
void append_source(TextBuilder& out, ValueHandle regexp)
{
    int32_t n = regexp_node_count(regexp);
    if (regexp_options(regexp) & OPTION_BRANCH_LIST) {
        for (int32_t i = 0; i < n; ++i) {
            if (i)
                put(out, "|");
            append_source(out, regexp_branch(regexp, i));
        }
        return;
    }
    // A pattern without nodes has no item list, so none is looked up; the loop then runs zero
    // times and the null pointer is not read.
    render_nodes_source(out, regexp_pool(regexp), n ? regexp_items(regexp) : nullptr, n);
}

}  // namespace

// Bit k selects entry k of the table: bits 0x05 give "\w\d". All six take 12 bytes and the NUL.
// Returns buffer itself.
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

// A raise during rendering leaves out unchanged, because the text grows in the local builder until
// hand_back.
void regexp_to_source(TextBuilder& out, ValueHandle regexp)
{
    char initial[SCRATCH_BYTES];
    TextBuilder text(initial, SCRATCH_BYTES);
    append_source(text, regexp);
    hand_back(text, out);
}

void write_regexp_value_text(TextBuilder& out, ValueHandle regexp)
{
    char initial[SCRATCH_BYTES];
    TextBuilder text(initial, SCRATCH_BYTES);
    put(text, "/");
    append_source(text, regexp);
    put(text, "/");
    uint8_t options = regexp_options(regexp);
    const struct {
        uint8_t bit;
        const char* letter;
    } LETTERS[] = {{OPTION_IGNORE_CASE, "i"}, {OPTION_MULTILINE, "m"}, {OPTION_GLOBAL, "g"},
                   {OPTION_STICKY, "y"}, {OPTION_DOT_ALL, "s"}};
    // The letters follow the table's order, not the order in which the options were given: pattern
    // ab with g and i gives "/ab/ig".
    for (const auto& l : LETTERS)
        if (options & l.bit)
            put(text, l.letter);
    hand_back(text, out);
}
