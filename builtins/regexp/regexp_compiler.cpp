// The pattern compiler: one pass over a branch's units builds its node list and literal
// pool; each group's content is compiled into a RegexpObject of its own, so a pattern is a
// tree of objects whose leaves are node lists.
#include "builtins/regexp/regexp_compiler.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/values/character_classes.h"
#include "builtins/regexp/regexp_nodes.h"
#include "builtins/utf16_text.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"

namespace {

// Groups nest by recursion of the compiler (and later of the matcher): bounded so that a
// pattern of many '(' ends with an error instead of exhausting the stack.
constexpr int MAX_GROUP_DEPTH = 100;
constexpr int MAX_GROUP_NAME = 200;
constexpr const char* PLACEHOLDER = "RegExp";

// One counter for the whole process, shared by the nested regexp_compile calls that read_group
// makes; each level of nesting adds one to it while its content is being compiled.
int group_depth = 0;

struct DepthGuard {
    DepthGuard()
    {
        // The test comes before the increment, so a refused level leaves the count as it was: a
        // constructor that raises gets no matching destructor call.
        if (group_depth >= MAX_GROUP_DEPTH)
            raise_parse_error(ERR_REGEXP_BAD_GROUP, "RegExp: too deeply nested");
        ++group_depth;
    }
    ~DepthGuard() { --group_depth; }
};

bool is_ascii_letter(uint16_t u) { return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'); }
uint16_t fold_unit(uint16_t u, uint8_t options)
{
    // Folds the ASCII letters alone: 'a' (97) becomes 'A' (65), and a unit such as 0xE9 stays. The
    // matcher compares pool units with the subject as they are, so with option i the subject must
    // reach it folded in the same way.
    return (options & OPTION_IGNORE_CASE) && u >= 'a' && u <= 'z' ? static_cast<uint16_t>(u - 32) : u;
}
// The number being read inside braces, with its digit count.
struct BraceNumber {
    int32_t value = 0;
    int digits = 0;
    void add(uint16_t c)
    {
        // The test is made before multiplying, so the value can pass the maximum once and then
        // stops growing; valid() or the range test in read_brace refuses it afterwards.
        if (value <= REGEXP_MAX_COUNT)  // saturates: a long digit string must not wrap
            value = value * 10 + (c - '0');
        ++digits;
    }
    // Zero is refused as well as a missing number, so {0}, {0,} and {,5} all raise an error.
    bool valid() const { return digits > 0 && value >= 1 && value <= REGEXP_MAX_COUNT; }
};

// Reset at every '['. The bits collect escapes such as \d and end up in the node's tag, while
// plain members go to the pool.
struct ClassState {
    uint8_t opcode = NODE_CLASS;
    uint8_t bits = 0;
    uint16_t last_member = 0;  // as written, before folding: the low end of a range
};

// What the next unit means to compile_branch. CLASS lasts from '[' to ']', BRACE_MIN from '{' to
// ',' or '}', BRACE_MAX from ',' to '}'. A branch that ends in a state other than NORMAL is an
// error.
enum class State { NORMAL, CLASS, BRACE_MIN, BRACE_MAX };

// The working state of one branch. Positions at or past count read as a 0 unit, so no
// escape or lookahead of the scanner reads beyond the pattern.
struct BranchBuilder {
    // Borrowed from the caller for the time of the compile. pos and count are positions in this
    // whole array, not relative to the start of the branch.
    const uint16_t* units;
    int32_t count;
    int32_t pos;
    uint8_t options;
    // Holds L finished nodes and one open node at index L, so its size is L + 1. build() writes
    // the finished ones and drops the open one.
    std::vector<RegexpNode> nodes;
    // The literal units and class members of the nodes, one stretch after another, with a 0 unit
    // closing each stretch.
    std::vector<uint16_t> pool;
    int32_t L = 0;
    int captures = 0;
    BraceNumber brace_number;
    ClassState class_state;

    uint16_t at(int32_t p) const { return p >= 0 && p < count ? units[p] : 0; }
    // The reference points into the vector, and move_on may reallocate it: take it again after
    // each move_on.
    RegexpNode& node() { return nodes[static_cast<size_t>(L)]; }
    RegexpNode& previous() { return nodes[static_cast<size_t>(L - 1)]; }
    // The units pushed since the open node began, which are a literal or a class not yet closed.
    // Since the node's pool_offset marks the start, any terminator must be pushed before move_on
    // sets the next offset, or it would count as pending in the next node.
    int32_t pending() const { return static_cast<int32_t>(pool.size()) - nodes[static_cast<size_t>(L)].pool_offset; }

    void push_unit(uint16_t u)
    {
        if (pool.size() >= REGEXP_MAX_COUNT)
            raise_parse_error(ERR_REGEXP_BAD_FORMAT);
        pool.push_back(u);
    }
    void move_on()
    {
        // Refuses before growing, because node counts and node indexes are later narrowed to 16
        // bits.
        if (nodes.size() >= REGEXP_MAX_COUNT)
            raise_parse_error(ERR_REGEXP_BAD_FORMAT);
        ++L;
        RegexpNode fresh;
        fresh.pool_offset = static_cast<uint16_t>(pool.size());
        nodes.push_back(fresh);
    }
    void close_pending()
    {
        int32_t p = pending();
        if (p <= 0)
            return;
        // unit_count is taken before the terminator is pushed, so the closing 0 is not part of the
        // literal. With nothing pending the call changes nothing, and callers can make it freely.
        node().opcode = p == 1 ? NODE_UNIT : NODE_RUN;
        node().unit_count = static_cast<uint16_t>(p);
        push_unit(0);
        move_on();
    }
    void finish_kind(uint8_t opcode, uint16_t unit_count)
    {
        // The literal before it must be closed first, or its units would belong to this node. For
        // "ab\d" the pool becomes a b 0, node 0 is a run of 2 and node 1 is the digit node.
        close_pending();
        node().opcode = opcode;
        node().unit_count = unit_count;
        move_on();
    }

    void apply_quantifier(uint8_t bits, const char* text);
    void read_quantifier(uint16_t c);
    void read_brace(uint16_t c, State& state);
    void read_escape();
    void read_class_unit(uint16_t c, State& state);
    void read_group();
    int32_t read_code_unit(uint16_t kind, ErrorId error_c, ErrorId error_x, ErrorId error_u);
    ValueHandle build();
};

// Attaches a quantifier to what precedes it; a pending literal run gives up its last unit.
void BranchBuilder::apply_quantifier(uint8_t bits, const char* text)
{
    // With nothing pending, the quantifier belongs to the last finished node. A finished literal
    // there is refused: in "a{2}{3}" the first brace has already closed the 'a' as a node of its
    // own, so the second raises.
    int32_t p = pending();
    if (p == 0) {
        if (L == 0)
            raise_parse_error(ERR_REGEXP_NOTHING_TO_REPEAT, text);
        if (previous().opcode == NODE_RUN || previous().opcode == NODE_UNIT)
            raise_parse_error(ERR_REGEXP_BAD_REPEAT_TARGET, text);
        previous().quantifier = bits;
        return;
    }
    if (p == 1) {
        node().opcode = NODE_UNIT;
        node().unit_count = 1;
        node().quantifier = bits;
        push_unit(0);
        move_on();
        return;
    }
    // The quantifier binds to the last unit alone, so the literal is split in two. "abc*" has the
    // pool a b c; the slot of c becomes the terminator and c is pushed again, giving a b 0 c 0: a
    // run of 2 at offset 0 and a quantified unit at offset 3. With "ab*" the first part is a
    // single unit.
    uint16_t last = pool.back();
    pool.back() = 0;
    node().opcode = p == 2 ? NODE_UNIT : NODE_RUN;
    node().unit_count = static_cast<uint16_t>(p - 1);
    move_on();
    push_unit(last);
    push_unit(0);
    node().opcode = NODE_UNIT;
    node().unit_count = 1;
    node().quantifier = bits;
    move_on();
}

bool is_unquantifiable(uint8_t opcode)
{
    // A plain or lookaround-free group can be repeated, but a capture cannot: match_node_at
    // matches a capture once whatever the count. Callers ask after apply_quantifier, when
    // previous() is the node that took the quantifier.
    return opcode == NODE_BOUNDARY || opcode == NODE_NOT_BOUNDARY || opcode == NODE_CAPTURE;
}

void BranchBuilder::read_quantifier(uint16_t c)
{
    // c is already consumed, so pos is at the unit after it, where a '?' makes the quantifier
    // lazy.
    uint8_t lazy = 0;
    if (at(pos) == '?') {
        lazy = QUANT_LAZY;
        ++pos;
    } else if (at(pos) == '*' || at(pos) == '+') {
        if (c == '*')
            raise_parse_error(ERR_REGEXP_STAR_AFTER_REPEAT, PLACEHOLDER);
        if (c == '+')
            raise_parse_error(ERR_REGEXP_PLUS_AFTER_REPEAT, PLACEHOLDER);
        raise_parse_error(ERR_REGEXP_OPTIONAL_AFTER_REPEAT, PLACEHOLDER);
    }
    const char* text = c == '*' ? "*" : c == '+' ? "+" : "?";
    // This has to run before previous() is used below: it is what splits a pending literal and
    // makes the quantified part the previous node.
    apply_quantifier(static_cast<uint8_t>((c == '?' ? QUANT_OPTIONAL : QUANT_OPEN) | lazy), text);
    if (is_unquantifiable(previous().opcode)) {
        if (c == '*')
            raise_parse_error(ERR_REGEXP_STAR_NOT_QUANTIFIABLE, PLACEHOLDER);
        if (c == '+')
            raise_parse_error(ERR_REGEXP_PLUS_NOT_QUANTIFIABLE, PLACEHOLDER);
        raise_parse_error(ERR_REGEXP_OPTIONAL_NOT_QUANTIFIABLE, PLACEHOLDER);
    }
    // The counts follow the sign: '*' is 0 to the maximum, '+' is 1 to the maximum and '?' is 0 to
    // 1.
    previous().min_count = c == '+' ? 1 : 0;
    previous().max_count = c == '?' ? 1 : REGEXP_MAX_COUNT;
}


void BranchBuilder::read_brace(uint16_t c, State& state)
{
    // Called once for each unit after '{', which has already attached the quantifier to the
    // previous node. For "a{2,5}" the 2 is gathered, ',' stores it as minimum with an open maximum
    // and clears the number, the 5 is gathered, and '}' turns the node into a range with maximum
    // 5.
    if (is_ascii_digit(c)) {
        brace_number.add(c);
        return;
    }
    RegexpNode& quantified = previous();
    if (state == State::BRACE_MIN) {
        if (c == ',') {
            if (!brace_number.valid())
                raise_parse_error(ERR_REGEXP_BAD_BRACE_MIN);
            // Open until the '}' is read; for "{2,}" it stays so, and the closing step only adds
            // laziness.
            quantified.quantifier = QUANT_OPEN;
            quantified.min_count = static_cast<uint16_t>(brace_number.value);
            quantified.max_count = REGEXP_MAX_COUNT;
            // Without the reset the digits of the maximum would be appended to the minimum:
            // "{2,5}" would read 25.
            brace_number = BraceNumber{};
            state = State::BRACE_MAX;
            return;
        }
        if (c != '}')
            raise_parse_error(ERR_REGEXP_UNCLOSED_BRACE_MAX);
        if (!brace_number.valid())
            raise_parse_error(ERR_REGEXP_BAD_BRACE_MAX);
        quantified.min_count = static_cast<uint16_t>(brace_number.value);
        // An exact count leaves no choice between more and fewer repetitions, so the '?' is taken
        // and has no effect.
        if (at(pos) == '?')
            ++pos;
        state = State::NORMAL;
        return;
    }
    if (c != '}')
        raise_parse_error(ERR_REGEXP_UNCLOSED_BRACE);
    uint8_t lazy = 0;
    if (at(pos) == '?') {
        lazy = QUANT_LAZY;
        ++pos;
    }
    if (brace_number.digits == 0) {
        quantified.quantifier = QUANT_OPEN | lazy;
        quantified.max_count = REGEXP_MAX_COUNT;
    } else {
        // Equal bounds are allowed, as in {3,3}. A minimum is at least 1 here, so a maximum of 0
        // fails this test too.
        if (brace_number.value < quantified.min_count || brace_number.value > REGEXP_MAX_COUNT)
            raise_parse_error(ERR_REGEXP_BRACE_MAX_OUT_OF_RANGE);
        quantified.quantifier = QUANT_RANGE | lazy;
        quantified.max_count = static_cast<uint16_t>(brace_number.value);
    }
    state = State::NORMAL;
}

// \c, \x and \u after the backslash (kind is the letter, pos is just after it); returns the
// unit or raises the parse error given for the kind.
int32_t BranchBuilder::read_code_unit(uint16_t kind, ErrorId error_c, ErrorId error_x, ErrorId error_u)
{
    // Upper-case letters alone are accepted: \cA gives 65 - 64 = 1 and \cZ gives 26.
    if (kind == 'c') {
        uint16_t u = at(pos);
        if (u < 'A' || u > 'Z')
            raise_parse_row(error_c);
        ++pos;
        return u - 64;
    }
    int digits = kind == 'x' ? 2 : 4;
    bool braced = kind == 'u' && at(pos) == '{';
    int32_t p = pos + (braced ? 1 : 0);
    int32_t value = 0;
    for (int k = 0; k < digits; ++k) {
        int h = decode_hex_digit(at(p + k));
        if (h < 0)
            raise_parse_row(kind == 'x' ? error_x : error_u);
        value = value * 16 + h;
    }
    p += digits;
    if (braced) {
        if (at(p) != '}')
            raise_parse_row(error_u);
        ++p;
    }
    // Written after the whole escape has been accepted; until then the digits are read through the
    // local p.
    pos = p;
    return value;
}

void BranchBuilder::read_escape()
{
    uint16_t e = at(pos);
    // A backslash with no unit after it.
    if (e == 0)
        raise_parse_error(ERR_REGEXP_BAD_FORMAT);
    ++pos;
    switch (e) {
    case '0': push_unit(0); return;
    case 'n': push_unit(10); return;
    case 'r': push_unit(13); return;
    case 't': push_unit(9); return;
    case 'f': push_unit(12); return;
    case 'v': push_unit(11); return;
    case 'b': finish_kind(NODE_BOUNDARY, 0); return;
    case 'B': finish_kind(NODE_NOT_BOUNDARY, 0); return;
    case 'w': finish_kind(NODE_WORD, 1); return;
    case 'W': finish_kind(NODE_NOT_WORD, 1); return;
    case 'd': finish_kind(NODE_DIGIT, 1); return;
    case 'D': finish_kind(NODE_NOT_DIGIT, 1); return;
    case 's': finish_kind(NODE_SPACE, 1); return;
    case 'S': finish_kind(NODE_NOT_SPACE, 1); return;
    case 'c':
    case 'x':
    case 'u':
        // Folded like a plain letter: with option i, \x61 is stored as 'A'. The fixed escapes
        // above give control units, which have no case.
        push_unit(fold_unit(static_cast<uint16_t>(read_code_unit(e, ERR_REGEXP_BAD_CONTROL_ESCAPE,
                                                                 ERR_REGEXP_BAD_HEX_ESCAPE,
                                                                 ERR_REGEXP_BAD_UNICODE_ESCAPE)),
                            options));
        return;
    default: break;
    }
    // One digit is read, so \12 is a reference to group 1 followed by a literal '2'. The group
    // must be a finished node of this branch, since the search runs back over those nodes alone; a
    // reference to a group that comes later raises.
    if (e >= '1' && e <= '9') {
        close_pending();
        for (int32_t k = L - 1; k >= 0; --k) {
            const RegexpNode& n = nodes[static_cast<size_t>(k)];
            if (n.opcode == NODE_CAPTURE && n.tag == e - '0') {
                node().opcode = NODE_BACKREFERENCE;
                node().tag = static_cast<uint8_t>(e - '0');
                // For a backreference this field holds the index of the capture node, not a place
                // in the pool. The matcher uses it to find the captured text.
                node().pool_offset = static_cast<uint16_t>(k);
                move_on();
                return;
            }
        }
        raise_parse_error(ERR_REGEXP_BAD_BACKREFERENCE);
    }
    // The cast keeps the low byte, so the unit 0x0124 would look like '$' (0x24); the test against
    // 0x80 refuses it. It also refuses 0x0100, whose low byte 0 makes strchr find the end of the
    // string.
    if (e != 0 && std::strchr("$()*+./?[\\]^{|}", static_cast<char>(e)) && e < 0x80) {
        push_unit(e);
        return;
    }
    raise_parse_error(ERR_REGEXP_BAD_ESCAPE);
}

uint8_t class_escape_bit(uint16_t e)
{
    // The result 0 means that the letter is no class escape, and read_class_unit goes on to its
    // other escapes.
    switch (e) {
    case 'w': return CLASS_WORD;
    case 'W': return CLASS_NOT_WORD;
    case 'd': return CLASS_DIGIT;
    case 'D': return CLASS_NOT_DIGIT;
    case 's': return CLASS_SPACE;
    case 'S': return CLASS_NOT_SPACE;
    default: return 0;
    }
}


void BranchBuilder::read_class_unit(uint16_t c, State& state)
{
    if (c == ']') {
        // This extra 0 makes a class of escapes alone non-empty and ends the matcher's walk over
        // the members before it tests the tag. [\d] stores 0 0 with a unit_count of 1, and [a\d]
        // stores a 0 0 with a unit_count of 2.
        if (class_state.bits)
            push_unit(0);
        int32_t members = pending();
        if (members == 0)
            raise_parse_error(ERR_REGEXP_EMPTY_CLASS, "[ ]");
        node().opcode = class_state.opcode;
        node().unit_count = static_cast<uint16_t>(members);
        node().tag = class_state.bits;
        push_unit(0);
        move_on();
        state = State::NORMAL;
        return;
    }
    // A '-' with no member before it is a plain member, as in [-a] or [\d-].
    if (c == '-' && pending() > 0) {
        uint16_t high = at(pos);
        uint16_t low = class_state.last_member;
        // The high end must be above the low one: [c-a] and [a-a] both raise.
        if (high == 0 || high <= low)
            raise_parse_error(ERR_REGEXP_BAD_RANGE);
        // The low end is already in the pool, so [a-d] adds b, c and d, each taking a pool unit.
        // The 32-bit counter lets the loop end when high is 0xFFFF, where a 16-bit one would wrap.
        for (int32_t u = low + 1; u <= high; ++u)
            push_unit(fold_unit(static_cast<uint16_t>(u), options));
        class_state.last_member = high;
        ++pos;
        return;
    }
    uint16_t member = c;
    bool folds = true;
    if (c == '\\') {
        uint16_t e = at(pos);
        if (e == 0)
            raise_parse_error(ERR_REGEXP_CLASS_ESCAPE_AT_END);
        ++pos;
        folds = false;
        if (uint8_t bit = class_escape_bit(e)) {
            // The escape adds a bit but no pool unit, and it leaves last_member alone.
            class_state.bits |= bit;
            return;
        }
        if (e == 'n')
            member = 10;
        else if (e == 'r')
            member = 13;
        else if (e == 't')
            member = 9;
        else if (e == '-' || e == '[' || e == '\\' || e == ']')
            member = e;
        else if (e == 'c' || e == 'x' || e == 'u') {
            member = static_cast<uint16_t>(read_code_unit(e, ERR_REGEXP_BAD_CLASS_CONTROL_ESCAPE,
                                                          ERR_REGEXP_BAD_CLASS_HEX_ESCAPE,
                                                          ERR_REGEXP_BAD_CLASS_UNICODE_ESCAPE));
            folds = true;  // a letter given by its code folds like a letter written as itself
        }
        else
            raise_parse_error(ERR_REGEXP_BAD_CLASS_ESCAPE);
    }
    // Kept unfolded for a following '-'. With option i, [a-c] stores A first; taking 65 as the low
    // end would make the range run from 66 to 99 instead of adding just b and c.
    class_state.last_member = member;
    push_unit(folds ? fold_unit(member, options) : member);
}

// Finds the ')' that closes the group whose content starts at from; -1 when none.
int32_t find_group_end(const BranchBuilder& b, int32_t from)
{
    int level = 0;
    for (int32_t p = from; p < b.count; ++p) {
        uint16_t u = b.units[p];
        if (u == 0)
            return -1;
        bool escaped = p > 0 && b.units[p - 1] == '\\';
        if (escaped)
            continue;
        // Each '(' raises the level, and a ')' is tested before it lowers it. In "a(b)c)" the
        // first ')' finds level 1 and goes on, the second finds 0 and is the end.
        if (u == '(')
            ++level;
        else if (u == ')' && level-- == 0)
            return p;
    }
    return -1;
}

void BranchBuilder::read_group()
{
    // pos is just after the '('. The prefix decides the kind, the content is compiled as a pattern
    // of its own, and the result goes on the node before (lookahead), the open node (lookbehind)
    // or a new node (group and capture).
    close_pending();
    enum { CAPTURE, GROUP, AHEAD, BEHIND } kind = CAPTURE;
    uint8_t look = 0;
    uint32_t name_id = 0;
    if (at(pos) == '?') {
        uint16_t k = at(pos + 1);
        if (k == ':') {
            kind = GROUP;
            pos += 2;
        } else if (k == '=' || k == '!') {
            kind = AHEAD;
            look = k == '=' ? LOOKAHEAD : NEGATIVE_LOOKAHEAD;
            // Lookbehind is tested before the named group because both begin with "?<"; a '=' or
            // '!' after it decides.
            pos += 2;
        } else if (k == '<' && (at(pos + 2) == '=' || at(pos + 2) == '!')) {
            kind = BEHIND;
            look = at(pos + 2) == '=' ? LOOKBEHIND : NEGATIVE_LOOKBEHIND;
            pos += 3;
        } else if (k == '<') {
            pos += 2;
            int32_t close = pos;
            while (close < count && units[close] != '>')
                ++close;
            if (close >= count)
                raise_parse_error(ERR_REGEXP_UNCLOSED_GROUP_NAME, PLACEHOLDER);
            char name[MAX_GROUP_NAME + 1];
            int32_t length = 0;
            for (int32_t p = pos; p < close; ++p) {
                uint16_t u = units[p];
                bool ok = is_ascii_letter(u) || u == '_' || (p > pos && is_ascii_digit(u));
                if (!ok)
                    raise_parse_error(ERR_REGEXP_BAD_GROUP_NAME);
                // Tested before the write, so the name fills at most MAX_GROUP_NAME places. It is
                // passed on with its length and gets no terminator.
                if (length == MAX_GROUP_NAME)
                    raise_parse_error(ERR_REGEXP_GROUP_NAME_TOO_LONG);
                name[length++] = static_cast<char>(u);
            }
            name_id = intern_name(name, length, name_hash24(name, length));
            pos = close + 1;
        } else {
            kind = GROUP;  // "(?" with an unknown letter: the letter is skipped, a plain group
            pos += 2;
        }
    }
    // An empty group is refused along with an unclosed one: "()" has its end at pos.
    int32_t end = find_group_end(*this, pos);
    if (end < 0 || end == pos)
        raise_parse_error(ERR_REGEXP_BAD_GROUP, PLACEHOLDER);
    ValueHandle content;
    {
        // Lives for the recursive compile alone, so groups side by side do not add up; only
        // nesting counts.
        DepthGuard depth;
        content = regexp_compile(units + pos, end - pos, static_cast<uint8_t>(options & ~0x03));
    }
    // Skips the whole content, so a '|' inside the group is seen by the nested compile and does
    // not end this branch.
    pos = end + 1;
    if (kind == AHEAD) {
        uint16_t next = at(pos);
        // A node keeps one pattern handle and one lookaround: a lookahead with no node
        // before it, on a group, or on a node that already has a lookaround is refused.
        if (next == '{' || next == '*' || next == '+' || next == '?' || L == 0 ||
            previous().opcode == NODE_CAPTURE || previous().opcode == NODE_GROUP || previous().lookaround)
            raise_parse_error(ERR_REGEXP_BAD_LOOKAHEAD, PLACEHOLDER);
        // A lookahead makes no node: in "ab(?=c)" the run "ab" carries it, and the matcher tests
        // it where that node ends.
        previous().lookaround = look;
        previous().sub_pattern = content;
        return;
    }
    if (kind == BEHIND) {
        // A lookbehind is carried by the node that follows it, so something must follow. A group
        // cannot, because its own content needs the same sub_pattern field.
        if (end == count - 1 || at(pos) == '(')
            raise_parse_error(ERR_REGEXP_BAD_LOOKBEHIND, PLACEHOLDER);
        // There is no move_on here: the node stays open, and the next literal, class or kind
        // completes it with the lookbehind in place.
        node().lookaround = look;
        node().sub_pattern = content;
        return;
    }
    if (node().lookaround)
        raise_parse_error(ERR_REGEXP_BAD_LOOKBEHIND, PLACEHOLDER);
    node().opcode = kind == CAPTURE ? NODE_CAPTURE : NODE_GROUP;
    node().sub_pattern = content;
    node().name_id = name_id;
    // Numbers start at 1 in each branch, named groups included, and the tag is what \1 to \9 are
    // compared with.
    if (kind == CAPTURE)
        node().tag = static_cast<uint8_t>(++captures);
    node().pool_offset = 0;
    node().unit_count = 0;
    move_on();
}

ValueHandle BranchBuilder::build()
{
    int32_t m = static_cast<int32_t>(pool.size());
    uint8_t* list;
    // Sized for the finished nodes, and filled before the record is allocated, so the list pointer
    // is not used after the second alloc_storage.
    StorageHandle items = alloc_storage(REGEXP_NODE_BYTES * L, &list);
    for (int32_t i = 0; i < L; ++i)
        write_regexp_node(list, i, nodes[static_cast<size_t>(i)]);
    uint8_t* record;
    StorageHandle handle = alloc_storage(regexp_record_bytes(m), &record);
    record[0] = TYPE_REGEXP;
    set_regexp_options(record, options);
    set_regexp_node_count(record, static_cast<uint16_t>(L));
    set_regexp_item_list(record, items);
    set_regexp_last_index(record, 0);
    set_regexp_pool_length(record, static_cast<uint16_t>(m));
    if (m > 0)
        std::memcpy(regexp_pool(record), pool.data(), static_cast<size_t>(2 * m));
    store_u16(regexp_pool(record) + 2 * m, 0);
    return make_handle(TYPE_REGEXP, handle);
}

// An alternative with no nodes, which matches the empty text.
ValueHandle build_empty_branch(uint8_t options)
{
    uint8_t* record;
    StorageHandle handle = alloc_storage(regexp_record_bytes(0), &record);
    record[0] = TYPE_REGEXP;
    set_regexp_options(record, options);
    set_regexp_node_count(record, 0);
    // No list is needed: the matcher reads the item list when the node count is above 0, and
    // otherwise returns the start as an empty match.
    set_regexp_item_list(record, 0);
    set_regexp_last_index(record, 0);
    set_regexp_pool_length(record, 0);
    store_u16(regexp_pool(record), 0);
    return make_handle(TYPE_REGEXP, handle);
}

}  // namespace

int32_t compile_branch(const uint16_t* units, int32_t count, int32_t start, uint8_t options, ValueHandle* out,
                       bool* ended_at_bar)
{
    BranchBuilder b{units, count, start, options, {}, {}, 0, 0, {}, {}};
    b.nodes.reserve(512);
    b.pool.reserve(2048);
    // The open node must exist before the first unit is read, since pending() and node() index it.
    b.nodes.push_back(RegexpNode{});
    b.nodes[0].pool_offset = 0;
    State state = State::NORMAL;
    bool at_bar = false;
    while (true) {
        uint16_t c = b.at(b.pos);
        if (c == 0)
            break;
        ++b.pos;
        // These states come before the test for '|', so a bar inside a class is a member and does
        // not end the branch.
        if (state == State::CLASS) {
            b.read_class_unit(c, state);
            continue;
        }
        if (state != State::NORMAL) {
            b.read_brace(c, state);
            continue;
        }
        if (c == '|') {
            at_bar = true;
            break;
        }
        switch (c) {
        case '[':
            b.close_pending();
            // "[^]" excludes nothing, so it becomes a node that takes any unit, line ends
            // included.
            if (b.at(b.pos) == '^' && b.at(b.pos + 1) == ']') {
                b.finish_kind(NODE_ANY_UNIT, 1);
                b.pos += 2;
                break;
            }
            b.class_state = ClassState{};
            if (b.at(b.pos) == '^') {
                b.class_state.opcode = NODE_NEGATED_CLASS;
                ++b.pos;
            }
            state = State::CLASS;
            break;
        case '{':
            // The quantifier is attached at once as an exact count, and read_brace then fills in
            // the numbers through previous(). No node may be added until the '}'.
            b.apply_quantifier(QUANT_EXACT, "{ }");
            if (is_unquantifiable(b.previous().opcode))
                raise_parse_error(ERR_REGEXP_BRACE_NOT_QUANTIFIABLE, PLACEHOLDER);
            b.brace_number = BraceNumber{};
            state = State::BRACE_MIN;
            break;
        case '*':
        case '+':
        case '?': b.read_quantifier(c); break;
        case '.': b.finish_kind(NODE_ANY, 1); break;
        case '^':
            if (b.L > 0)
                raise_parse_error(ERR_REGEXP_CARET_INSIDE, PLACEHOLDER);
            b.close_pending();
            b.node().opcode = NODE_LINE_START;
            b.node().unit_count = 0;
            b.push_unit(0);
            b.move_on();
            break;
        case '$':
            // count is the end of the content being compiled, so in "(a$)" the sign is last within
            // its group and is accepted.
            if (b.pos < count && b.at(b.pos) != '|')
                raise_parse_error(ERR_REGEXP_DOLLAR_INSIDE, PLACEHOLDER);
            b.close_pending();
            b.node().opcode = NODE_LINE_END;
            b.node().unit_count = 0;
            b.push_unit(0);
            b.move_on();
            break;
        case '(': b.read_group(); break;
        case '\\': b.read_escape(); break;
        default: b.push_unit(fold_unit(c, options)); break;
        }
    }
    if (state == State::CLASS)
        raise_parse_error(ERR_REGEXP_UNCLOSED_CLASS);
    if (state != State::NORMAL)
        raise_parse_error(ERR_REGEXP_UNCLOSED_QUANTIFIER);
    b.close_pending();
    // An alternative with nothing in it raises here, as in "|a" or "a||b"; a bar at the very end
    // is handled by regexp_compile.
    if (b.L == 0)
        raise_parse_error(ERR_REGEXP_EMPTY_BRANCH);
    *out = b.build();
    if (ended_at_bar)
        *ended_at_bar = at_bar;
    // After a bar the next branch starts at pos, just past it.
    return at_bar ? b.pos : count;  // a 0 unit ends the whole pattern
}

ValueHandle regexp_compile(const uint16_t* units, int32_t count, uint8_t options)
{
    if (count <= 0)
        raise_parse_error(ERR_REGEXP_EMPTY_PATTERN);
    std::vector<ValueHandle> branches;
    branches.reserve(256);
    int32_t pos = 0;
    bool at_bar = false;
    // Each round compiles one alternative. For "a|b|" pos goes 0, 2, 4, and at_bar is still true
    // after the last round, so an empty third alternative is added.
    while (pos < count) {
        ValueHandle branch;
        pos = compile_branch(units, count, pos, options, &branch, &at_bar);
        if (branches.size() >= REGEXP_MAX_COUNT)
            raise_parse_error(ERR_REGEXP_BAD_FORMAT);
        branches.push_back(branch);
    }
    if (at_bar)
        branches.push_back(build_empty_branch(options));  // a '|' at the end: an empty alternative
    // A pattern without alternatives is the branch's own object, with no list around it.
    if (branches.size() == 1)
        return branches[0];
    int32_t n = static_cast<int32_t>(branches.size());
    uint8_t* list;
    StorageHandle items = alloc_storage(4 * n, &list);
    // Kept in source order, which matters: the matcher takes the alternative whose match starts
    // leftmost, and the earlier one when two start at the same place.
    for (int32_t i = 0; i < n; ++i)
        store_u32(list + 4 * i, branches[static_cast<size_t>(i)]);
    uint8_t* record;
    StorageHandle handle = alloc_storage(regexp_record_bytes(0), &record);
    record[0] = TYPE_REGEXP;
    // Tells the matcher that the item list holds 4-byte handles instead of nodes and that the node
    // count is the number of alternatives.
    set_regexp_options(record, static_cast<uint8_t>(options | OPTION_BRANCH_LIST));
    set_regexp_node_count(record, static_cast<uint16_t>(n));
    set_regexp_item_list(record, items);
    set_regexp_last_index(record, 0);
    set_regexp_pool_length(record, 0);
    store_u16(regexp_pool(record), 0);
    return make_handle(TYPE_REGEXP, handle);
}

uint8_t parse_regexp_options(const char* text)
{
    // A repeated letter sets the same bit again and is accepted, and 'u' is accepted without
    // setting one.
    uint8_t options = 0;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case 'g': options |= OPTION_GLOBAL; break;
        case 'i': options |= OPTION_IGNORE_CASE; break;
        case 'm': options |= OPTION_MULTILINE; break;
        case 's': options |= OPTION_DOT_ALL; break;
        case 'u': break;
        case 'y': options |= OPTION_STICKY; break;
        default: raise_parse_error(ERR_REGEXP_BAD_FLAGS, text);
        }
    }
    return options;
}

const char* regexp_compile_literal(const char* text, ValueHandle* out)
{
    const char* close = text;
    // The test for the first position comes before close[-1] is read, which would lie in front of
    // text.
    while (*close && !(*close == '/' && (close == text || close[-1] != '\\')))
        ++close;
    if (*close != '/')
        raise_parse_error(ERR_REGEXP_NO_CLOSING_SLASH);
    const char* letters = close + 1;
    const char* after = letters;
    while (is_ascii_letter(static_cast<unsigned char>(*after)))
        ++after;
    uint8_t options = 0;
    // parse_regexp_options reads up to a 0 byte, so the letters are copied out of the script text
    // first.
    if (after > letters)
        options = parse_regexp_options(std::string(letters, static_cast<size_t>(after - letters)).c_str());
    int32_t length = static_cast<int32_t>(close - text);
    std::vector<uint16_t> buffer(static_cast<size_t>(length) + 3, 0);  // a 0 unit on each side
    int32_t n = MultiToWide(text, length, buffer.data() + 1, length);
    // Also stops a conversion that gives no units, before regexp_compile makes its own test for an
    // empty pattern.
    if (n <= 0)
        raise_parse_error(ERR_REGEXP_BAD_ENCODING);
    *out = regexp_compile(buffer.data() + 1, n, options);
    return after;
}
