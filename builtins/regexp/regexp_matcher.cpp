// The matcher works find-then-validate on the compiled nodes: it finds the first node on its
// own, then checks the rest of the list from there, and moves one unit on when the rest
// fails. Quantified nodes are stretched first and then cut back to where the rest begins
// after whole repetitions. Groups and lookarounds are searched as patterns of their own.
// Every position is checked against the subject's length before a unit is read.
#include "builtins/regexp/regexp_matcher.h"

#include <utility>
#include <vector>

#include "engine/values/character_classes.h"
#include "builtins/regexp/regexp_nodes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"

namespace {

// Each node of a list is matched one call deeper than the one before it, and groups nest
// their searches: the depth is bounded so that a long or deeply nested pattern raises an
// error instead of overflowing the stack.
constexpr int MAX_MATCH_DEPTH = 2000;
int match_depth = 0;

// Each step of a search (a unit compared, a nested search, a sequence matched from a place,
// a place tried for a node or a rest) counts against a budget set when the search starts,
// which grows with the subject: a search that would run away raises 5036 within a fraction
// of a second instead of holding the process.
constexpr int64_t BASE_MATCH_STEPS = 20000000;
constexpr int64_t MATCH_STEPS_PER_UNIT = 20;
int64_t match_steps_left = 0;
int64_t match_step_budget = 0;

void count_match_step()
{
    if (--match_steps_left < 0)
        raise_eval_error(ERR_REGEXP_TOO_MANY_STEPS);
}

// The steps of a scan that changes nothing but the count, counted when it ends: the search
// raises as it would have when the budget ran out part way through.
void count_match_steps(int64_t steps)
{
    match_steps_left -= steps;
    if (match_steps_left < 0)
        raise_eval_error(ERR_REGEXP_TOO_MANY_STEPS);
}

struct MatchDepth {
    MatchDepth()
    {
        if (match_depth >= MAX_MATCH_DEPTH)
            raise_eval_error(ERR_REGEXP_MATCH_TOO_DEEP);
        ++match_depth;
        count_match_step();
    }
    ~MatchDepth() { --match_depth; }
};

bool is_word_unit(uint16_t u)
{
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}
bool is_blank_unit(uint16_t u) { return u == 9 || u == 10 || u == 13 || u == 32; }

// One node list being matched against one subject.
struct NodeList {
    const uint16_t* subject;
    int32_t length;
    uint8_t* list;
    const uint8_t* pool;
    int32_t count;
    uint8_t flags;
    // rest_fails[j]: a search of nodes j … from this position or any later one finds
    // nothing (made at the first failure, when the list allows it).
    mutable std::vector<int32_t> rest_fails = {};
    // rest_found[j]: the last successful search of nodes j … : from `first` its leftmost
    // match started at `second`, so no search from first .. second starts before second.
    mutable std::vector<std::pair<int32_t, int32_t>> rest_found = {};
    mutable int memo_state = 0;  // 0 not yet known, 1 failures are remembered, -1 they are not
    // The last search of each lookahead pattern: from `from`, its leftmost match starts at
    // `found` (-1: none).
    struct LookaheadSearch {
        ValueHandle pattern;
        int32_t from;
        int32_t found;
        bool reusable;
    };
    mutable std::vector<LookaheadSearch> lookaheads = {};

    RegexpNode node(int32_t i) const { return read_regexp_node(list, i); }

    int32_t search_sequence(int32_t i, int32_t from, int32_t* start) const;
    int32_t search_sequence_once(int32_t i, int32_t from, int32_t* start) const;
    bool rest_starts_after(int32_t j, int32_t from, int32_t limit) const;
    bool failures_can_be_remembered() const;
    int32_t match_sequence_at(int32_t i, int32_t a, int32_t b0) const;
    int32_t find_node(int32_t i, const RegexpNode& n, int32_t from, int32_t* start, int32_t reps) const;
    int32_t match_node_at(int32_t i, const RegexpNode& n, int32_t p, int32_t reps) const;
    int32_t extend_run(const RegexpNode& n, int32_t p, int32_t reps) const;
    int32_t extend_run_backward(const RegexpNode& n, int32_t end, int32_t floor) const;
    int32_t check_span_repetitions(const RegexpNode& n, int32_t start, int32_t end) const;
    bool check_lookaround(const RegexpNode& n, int32_t window_start, int32_t window_end, int32_t node_end) const;
    bool lookahead_starts_at(ValueHandle pattern, int32_t p) const;
    int32_t walk_occurrences(int32_t i, const RegexpNode& n, int32_t from, int32_t limit, bool lazy) const;
    int32_t match_optional_with_lookaround(int32_t i, const RegexpNode& n, int32_t a, int32_t b0) const;

    bool unit_matches(const RegexpNode& n, int32_t p) const;
    bool unit_holds(const RegexpNode& n, uint16_t u) const;
    template <class Holds>
    int32_t find_unit_run(int32_t from, int32_t reps, Holds holds) const;
    bool run_at(const RegexpNode& n, int32_t p) const;
    bool zero_width_holds(const RegexpNode& n, int32_t p) const;
    bool backreference_text(const RegexpNode& n, int32_t* start, int32_t* end) const;
    bool copy_at(int32_t p, int32_t cs, int32_t ce) const;
    int32_t anchored_group(const RegexpNode& n, int32_t p, int32_t limit) const;
};

bool is_single_unit(uint8_t op)
{
    return op == NODE_UNIT || op == NODE_CLASS || op == NODE_NEGATED_CLASS || (op >= NODE_WORD && op <= NODE_NOT_SPACE) ||
           op == NODE_ANY || op == NODE_ANY_UNIT;
}
bool is_zero_width(uint8_t op)
{
    return op == NODE_LINE_START || op == NODE_LINE_END || op == NODE_BOUNDARY || op == NODE_NOT_BOUNDARY;
}
bool is_lazy(const RegexpNode& n) { return n.quantifier & QUANT_LAZY; }
bool takes_any(const RegexpNode& n, uint8_t flags)
{
    return n.opcode == NODE_ANY_UNIT || (n.opcode == NODE_ANY && (flags & OPTION_DOT_ALL));
}

[[noreturn]] void raise_unknown_node() { raise_eval_error(ERR_REGEXP_UNKNOWN_NODE); }

int32_t search_pattern(const uint16_t* subject, int32_t length, int32_t start, ValueHandle regexp,
                       int32_t* match_start, uint8_t flags);
bool pattern_allows_memo(ValueHandle regexp);

bool class_has(const RegexpNode& n, const uint8_t* pool, uint16_t u)
{
    for (int32_t k = 0; k < n.unit_count; ++k) {
        uint16_t member = pool_unit(pool, n.pool_offset + k);
        if (member == 0)
            break;
        if (member == u)
            return true;
    }
    return match_class_escape(n.tag, u);
}

bool NodeList::unit_matches(const RegexpNode& n, int32_t p) const
{
    count_match_step();
    if (p < 0 || p >= length)
        return false;
    return unit_holds(n, subject[p]);
}

// Whether the unit satisfies the single-unit node; counts no step.
bool NodeList::unit_holds(const RegexpNode& n, uint16_t u) const
{
    switch (n.opcode) {
    case NODE_UNIT: return u == pool_unit(pool, n.pool_offset);
    case NODE_CLASS: return class_has(n, pool, u);
    case NODE_NEGATED_CLASS: return !class_has(n, pool, u);
    case NODE_WORD: return is_word_unit(u);
    case NODE_NOT_WORD: return !is_word_unit(u);
    case NODE_DIGIT: return is_ascii_digit(u);
    case NODE_NOT_DIGIT: return !is_ascii_digit(u);
    case NODE_SPACE: return is_blank_unit(u);
    case NODE_NOT_SPACE: return !is_blank_unit(u);
    case NODE_ANY: return (flags & OPTION_DOT_ALL) || (u != 10 && u != 13);
    case NODE_ANY_UNIT: return true;
    default: raise_unknown_node();
    }
}

// Whether the units of a run stand at p (which leaves room for them); counts no step.
bool NodeList::run_at(const RegexpNode& n, int32_t p) const
{
    for (int32_t k = 0; k < n.unit_count; ++k)
        if (subject[p + k] != pool_unit(pool, n.pool_offset + k))
            return false;
    return true;
}

bool NodeList::zero_width_holds(const RegexpNode& n, int32_t p) const
{
    count_match_step();
    bool multiline = flags & OPTION_MULTILINE;
    switch (n.opcode) {
    case NODE_LINE_START: return p == 0 || (multiline && p > 0 && p <= length && subject[p - 1] == 10);
    case NODE_LINE_END: return p == length || (multiline && p < length && (subject[p] == 10 || subject[p] == 13));
    case NODE_BOUNDARY:
    case NODE_NOT_BOUNDARY: {
        bool before = p > 0 && p <= length && is_word_unit(subject[p - 1]);
        bool at = p >= 0 && p < length && is_word_unit(subject[p]);
        return (before != at) == (n.opcode == NODE_BOUNDARY);
    }
    default: raise_unknown_node();
    }
}

// The captured text a backreference repeats; false when it is empty, never recorded, or
// recorded in an earlier search beyond this subject's end.
bool NodeList::backreference_text(const RegexpNode& n, int32_t* start, int32_t* end) const
{
    if (n.pool_offset >= count)
        return false;
    RegexpNode capture = node(n.pool_offset);
    *start = capture_start(capture);
    *end = capture_end(capture);
    return *end > *start && *end <= length;
}

bool NodeList::copy_at(int32_t p, int32_t cs, int32_t ce) const
{
    count_match_step();
    if (p < 0 || p + (ce - cs) > length)
        return false;
    for (int32_t k = cs; k < ce; ++k)
        if (subject[p + k - cs] != subject[k])
            return false;
    return true;
}

// The end of a match of the group's pattern that starts exactly at p in the subject cut
// off at limit, or -1.
int32_t NodeList::anchored_group(const RegexpNode& n, int32_t p, int32_t limit) const
{
    int32_t s;
    int32_t e = search_pattern(subject, limit, p, n.sub_pattern, &s, flags);
    return e >= 0 && s == p ? e : -1;
}

int32_t NodeList::match_node_at(int32_t i, const RegexpNode& n, int32_t p, int32_t reps) const
{
    if (is_single_unit(n.opcode)) {
        for (int32_t k = 0; k < reps; ++k, ++p)
            if (!unit_matches(n, p))
                return -1;
        return p;
    }
    if (is_zero_width(n.opcode))
        return zero_width_holds(n, p) ? p : -1;
    switch (n.opcode) {
    case NODE_RUN:
        count_match_step();
        if (p + n.unit_count > length || !run_at(n, p))
            return -1;
        return p + n.unit_count;
    case NODE_BACKREFERENCE: {
        int32_t cs, ce;
        if (!backreference_text(n, &cs, &ce))
            return -1;
        for (int32_t k = 0; k < reps; ++k, p += ce - cs)
            if (!copy_at(p, cs, ce))
                return -1;
        return p;
    }
    case NODE_CAPTURE: {
        int32_t e = anchored_group(n, p, length);
        if (e < 0) {
            store_capture(list, i, 0, 0);
            return -1;
        }
        store_capture(list, i, p, e);
        return e;
    }
    case NODE_GROUP:
        for (int32_t k = 0; k < reps; ++k) {
            p = anchored_group(n, p, length);
            if (p < 0)
                return -1;
        }
        return p;
    default: raise_unknown_node();
    }
}

// The place of the unit that completes the first run of reps units that hold, searched from
// from, or -1. Each place looked at is the one step that unit_matches counts for it; the
// scan changes nothing else, so its steps are counted when it ends.
template <class Holds>
int32_t NodeList::find_unit_run(int32_t from, int32_t reps, Holds holds) const
{
    int32_t run = 0;
    int32_t found = -1;
    for (int32_t p = from; p < length; ++p) {
        run = holds(subject[p]) ? run + 1 : 0;
        if (run == reps) {
            found = p;
            break;
        }
    }
    count_match_steps(found >= 0 ? found - from + 1 : (from < length ? length - from : 0));
    return found;
}

int32_t NodeList::find_node(int32_t i, const RegexpNode& n, int32_t from, int32_t* start, int32_t reps) const
{
    if (from < 0)
        from = 0;
    if (is_single_unit(n.opcode)) {
        int32_t last;
        if (n.opcode == NODE_UNIT) {
            uint16_t unit = pool_unit(pool, n.pool_offset);
            last = find_unit_run(from, reps, [unit](uint16_t u) { return u == unit; });
        } else {
            last = find_unit_run(from, reps, [&](uint16_t u) { return unit_holds(n, u); });
        }
        if (last < 0)
            return -1;
        *start = last + 1 - reps;
        return last + 1;
    }
    if (is_zero_width(n.opcode)) {
        bool boundary = n.opcode == NODE_BOUNDARY || n.opcode == NODE_NOT_BOUNDARY;
        int32_t last = boundary ? length - 1 : length;
        bool line_anchor = n.opcode == NODE_LINE_START || n.opcode == NODE_LINE_END;
        if (line_anchor && !(flags & OPTION_MULTILINE)) {
            // Without option m, ^ holds at 0 alone and $ at the end alone: the places up to
            // the one that holds (or all of them) are the steps the scan below would count.
            int32_t place = n.opcode == NODE_LINE_START ? 0 : length;
            bool found = from <= place;
            count_match_steps(found ? place - from + 1 : (from <= last ? last - from + 1 : 0));
            if (!found)
                return -1;
            *start = place;
            return place;
        }
        for (int32_t p = from; p <= last; ++p) {
            if (zero_width_holds(n, p)) {
                *start = p;
                return p;
            }
        }
        return -1;
    }
    switch (n.opcode) {
    case NODE_RUN: {
        // Each place tried is the one step that match_node_at counts for it.
        int64_t tried = 0;
        int32_t found = -1;
        uint16_t first = n.unit_count > 0 ? pool_unit(pool, n.pool_offset) : 0;
        for (int32_t p = from; p + n.unit_count <= length; ++p) {
            ++tried;
            if ((n.unit_count == 0 || subject[p] == first) && run_at(n, p)) {
                found = p;
                break;
            }
        }
        count_match_steps(tried);
        if (found < 0)
            return -1;
        *start = found;
        return found + n.unit_count;
    }
    case NODE_CAPTURE: {
        int32_t s;
        int32_t e = search_pattern(subject, length, from, n.sub_pattern, &s, flags);
        if (e < 0) {
            store_capture(list, i, 0, 0);
            return -1;
        }
        store_capture(list, i, s, e);
        *start = s;
        return e;
    }
    case NODE_BACKREFERENCE:
    case NODE_GROUP: {
        int32_t cs = 0, ce = 0;
        if (n.opcode == NODE_BACKREFERENCE && !backreference_text(n, &cs, &ce))
            return -1;
        int32_t p = from;
        while (p <= length) {
            int32_t s = -1, e = -1;
            if (n.opcode == NODE_GROUP) {
                e = search_pattern(subject, length, p, n.sub_pattern, &s, flags);
            } else {
                for (int32_t q = p; q + (ce - cs) <= length; ++q)
                    if (copy_at(q, cs, ce)) {
                        s = q;
                        e = q + ce - cs;
                        break;
                    }
            }
            if (e < 0)
                return -1;
            int32_t end = reps > 1 ? match_node_at(i, n, e, reps - 1) : e;
            if (end >= 0) {
                *start = s;
                return end;
            }
            p = (e > s ? e : s) + 1;
        }
        return -1;
    }
    default: raise_unknown_node();
    }
}

int32_t NodeList::extend_run(const RegexpNode& n, int32_t p, int32_t reps) const
{
    bool unlimited = (n.quantifier & QUANT_OPEN) && !is_lazy(n);
    int64_t m = unlimited ? INT32_MAX : static_cast<int64_t>(n.max_count) - reps;
    if (m < 1)
        return p;
    if (takes_any(n, flags))
        return p >= length ? p : static_cast<int32_t>(p + m < length ? p + m : length);
    if (is_single_unit(n.opcode)) {
        // One step for each unit looked at, as unit_matches counts: the units that hold and
        // the one that ends the stretch before m of them.
        int64_t k = 0;
        while (k < m && p >= 0 && p < length && unit_holds(n, subject[p])) {
            ++p;
            ++k;
        }
        count_match_steps(k < m ? k + 1 : k);
        return p;
    }
    if (n.opcode == NODE_BACKREFERENCE) {
        int32_t cs, ce;
        if (!backreference_text(n, &cs, &ce))
            return p;
        for (int64_t k = 0; k < m && copy_at(p, cs, ce); ++k)
            p += ce - cs;
        return p;
    }
    if (n.opcode == NODE_GROUP) {
        for (int64_t k = 0; k < m; ++k) {
            int32_t e = p < length ? anchored_group(n, p, length) : -1;
            if (e <= p)  // no match, or an empty one: the stretch ends
                break;
            p = e;
        }
    }
    return p;
}

int32_t NodeList::extend_run_backward(const RegexpNode& n, int32_t end, int32_t floor) const
{
    int32_t max = n.max_count;
    if (takes_any(n, flags))
        return end - max > floor ? end - max : floor;
    if (is_single_unit(n.opcode)) {
        int32_t p = end;
        for (int32_t k = 0; k < max && p > floor && unit_matches(n, p - 1); ++k)
            --p;
        return p;
    }
    if (n.opcode == NODE_BACKREFERENCE) {
        int32_t cs, ce;
        if (!backreference_text(n, &cs, &ce))
            return end;
        int32_t p = end;
        for (int32_t k = 0; k < max && p - (ce - cs) >= floor && copy_at(p - (ce - cs), cs, ce); ++k)
            p -= ce - cs;
        return p;
    }
    if (n.opcode == NODE_GROUP) {
        for (int32_t c = floor; c < end; ++c) {
            int32_t q = c;
            for (int32_t k = 0; k < max && q < end; ++k) {
                int32_t e = anchored_group(n, q, end);
                if (e < 0)
                    break;
                if (e == q)
                    return end;  // an empty match ends the search without a result
                q = e;
            }
            if (q == end)
                return c;
        }
    }
    return end;
}

int32_t NodeList::check_span_repetitions(const RegexpNode& n, int32_t start, int32_t end) const
{
    if (is_single_unit(n.opcode)) {
        for (int32_t p = start; p < end; ++p)
            if (!unit_matches(n, p))
                return -1;
        return 1;
    }
    if (n.opcode == NODE_BACKREFERENCE) {
        int32_t cs, ce;
        if (start == end)
            return 1;
        if (!backreference_text(n, &cs, &ce))
            return -1;
        int32_t p = start;
        while (p < end && copy_at(p, cs, ce))
            p += ce - cs;
        return p == end ? 1 : -1;
    }
    if (n.opcode == NODE_GROUP) {
        int32_t p = start;
        while (p < end) {
            int32_t e = anchored_group(n, p, end);
            if (e <= p)
                return -1;
            p = e;
        }
        return p == end ? 1 : -1;
    }
    return -1;
}

bool NodeList::check_lookaround(const RegexpNode& n, int32_t window_start, int32_t window_end, int32_t node_end) const
{
    int32_t s;
    if (n.lookaround == LOOKAHEAD || n.lookaround == NEGATIVE_LOOKAHEAD) {
        bool found = lookahead_starts_at(n.sub_pattern, node_end);
        return found == (n.lookaround == LOOKAHEAD);
    }
    bool found = false;
    for (int32_t p = window_start; p < window_end;) {
        int32_t e = search_pattern(subject, window_end, p, n.sub_pattern, &s, flags);
        if (e < 0)
            break;
        if (e == window_end) {
            found = true;
            break;
        }
        p = s + 1;
    }
    return found == (n.lookaround == LOOKBEHIND);
}

// Whether the lookahead pattern matches from exactly p. Its leftmost match from an earlier
// position q that starts at m also answers every p in q .. m (a match at p only when p is
// m), so the places of a node do not each search the rest of the subject again. That holds
// where failures may be remembered and the pattern has no lookbehind, whose window would
// change with the position the search starts from.
bool pattern_has_lookbehind(ValueHandle regexp)
{
    int32_t count = regexp_node_count(regexp);
    bool branches = regexp_options(regexp) & OPTION_BRANCH_LIST;
    for (int32_t k = 0; k < count; ++k) {
        if (branches) {
            if (pattern_has_lookbehind(regexp_branch(regexp, k)))
                return true;
            continue;
        }
        RegexpNode n = read_regexp_node(regexp_items(regexp), k);
        if (n.lookaround == LOOKBEHIND || n.lookaround == NEGATIVE_LOOKBEHIND ||
            (n.sub_pattern && pattern_has_lookbehind(n.sub_pattern)))
            return true;
    }
    return false;
}

bool NodeList::lookahead_starts_at(ValueHandle pattern, int32_t p) const
{
    LookaheadSearch* kept = nullptr;
    for (LookaheadSearch& l : lookaheads)
        if (l.pattern == pattern)
            kept = &l;
    if (kept && kept->reusable && p >= kept->from && (kept->found < 0 || p <= kept->found))
        return p == kept->found;
    int32_t s;
    int32_t e = search_pattern(subject, length, p, pattern, &s, flags);
    if (!kept) {
        bool reusable = !(flags & OPTION_STICKY) && pattern_allows_memo(pattern) && !pattern_has_lookbehind(pattern);
        lookaheads.push_back({pattern, 0, 0, reusable});
        kept = &lookaheads.back();
    }
    kept->from = p;
    kept->found = e >= 0 ? s : -1;
    return e >= 0 && s == p;
}

// The occurrences of the rest (nodes i + 1 …) that begin between from and limit after whole
// repetitions of node i: the first that counts (lazy) or the last (greedy); -1 when none.
// The rest's captures are left as the chosen occurrence recorded them: a greedy walk that
// tried later occurrences searches the chosen one again.
int32_t NodeList::walk_occurrences(int32_t i, const RegexpNode& n, int32_t from, int32_t limit, bool lazy) const
{
    int32_t best = -1;
    int32_t best_from = -1;
    bool later_tried = false;
    for (int32_t q = from; q <= length;) {
        count_match_step();
        if (rest_starts_after(i + 1, q, limit))
            break;
        int32_t rs;
        int32_t re = search_sequence(i + 1, q, &rs);
        later_tried = true;
        if (re < 0 || rs > limit)
            break;
        if (check_span_repetitions(n, from, rs) == 1) {
            best = re;
            best_from = q;
            later_tried = false;
            if (lazy)
                return best;
        }
        q = rs + 1;
    }
    if (best <= 0)
        return -1;
    if (later_tried) {
        int32_t rs;
        search_sequence(i + 1, best_from, &rs);
    }
    return best;
}

// Node i has a minimum of 0 and a lookaround: its repetitions are taken from position a,
// the most first (greedy) or the fewest first (lazy), and a count counts when the
// lookaround holds around them (a lookahead at their end, a lookbehind before a within the
// window from b0) and the rest matches after them. Returns the end, or -1.
int32_t NodeList::match_optional_with_lookaround(int32_t i, const RegexpNode& n, int32_t a, int32_t b0) const
{
    int32_t width = 1;
    if (n.opcode == NODE_BACKREFERENCE) {
        int32_t cs, ce;
        width = backreference_text(n, &cs, &ce) ? ce - cs : 0;
    }
    int32_t reps = width > 0 ? (extend_run(n, a, 0) - a) / width : 0;
    bool lazy = is_lazy(n);
    for (int32_t k = lazy ? 0 : reps; lazy ? k <= reps : k >= 0; k += lazy ? 1 : -1) {
        int32_t p = a + k * width;
        if (!check_lookaround(n, b0, a, p))
            continue;
        int32_t end = i == count - 1 ? p : match_sequence_at(i + 1, p, b0);
        if (end >= 0)
            return end;
    }
    return -1;
}

// Whether a failed search of a rest from a position means that every search of it from a
// later position fails too. It does unless the search depends on where it starts in another
// way: a sticky search, a backreference (its text changes with the nodes before it), a
// negative lookbehind (its window begins at the search start), or a group or backreference
// repeated more than once as a first node (its place search skips ahead), here or nested.
bool node_allows_memo(const RegexpNode& n)
{
    if (n.lookaround == NEGATIVE_LOOKBEHIND)
        return false;
    if ((n.opcode == NODE_GROUP || n.opcode == NODE_BACKREFERENCE) && n.quantifier && n.min_count > 1)
        return false;
    return !n.sub_pattern || pattern_allows_memo(n.sub_pattern);
}

bool pattern_allows_memo(ValueHandle regexp)
{
    int32_t count = regexp_node_count(regexp);
    bool branches = regexp_options(regexp) & OPTION_BRANCH_LIST;
    for (int32_t k = 0; k < count; ++k) {
        bool ok = branches ? pattern_allows_memo(regexp_branch(regexp, k))
                           : node_allows_memo(read_regexp_node(regexp_items(regexp), k));
        if (!ok)
            return false;
    }
    return true;
}

bool NodeList::failures_can_be_remembered() const
{
    if (memo_state == 0) {
        bool usable = !(flags & OPTION_STICKY);
        for (int32_t i = 0; usable && i < count; ++i) {
            RegexpNode n = node(i);
            usable = n.opcode != NODE_BACKREFERENCE && node_allows_memo(n);
        }
        memo_state = usable ? 1 : -1;
        if (usable) {
            rest_fails.assign(static_cast<size_t>(count), INT32_MAX);
            rest_found.assign(static_cast<size_t>(count), {INT32_MAX, INT32_MAX});
        }
    }
    return memo_state > 0;
}

// A search of the rest i … that failed from a position is not made again from there or
// later: without this a failing search tries the whole rest from every place of node i - 1.
int32_t NodeList::search_sequence(int32_t i, int32_t from, int32_t* start) const
{
    if (i > 0 && memo_state > 0 && from >= rest_fails[static_cast<size_t>(i)])
        return -1;
    int32_t end = search_sequence_once(i, from, start);
    if (i > 0 && failures_can_be_remembered()) {
        if (end < 0 && from < rest_fails[static_cast<size_t>(i)])
            rest_fails[static_cast<size_t>(i)] = from;
        if (end >= 0)
            rest_found[static_cast<size_t>(i)] = {from, *start};
    }
    return end;
}

// Whether it is known that no match of nodes j … searched from `from` starts at or before
// limit, so that the search need not be made.
bool NodeList::rest_starts_after(int32_t j, int32_t from, int32_t limit) const
{
    if (memo_state <= 0 || j >= count)
        return false;
    if (from >= rest_fails[static_cast<size_t>(j)])
        return true;
    const std::pair<int32_t, int32_t>& found = rest_found[static_cast<size_t>(j)];
    return from >= found.first && from <= found.second && limit < found.second;
}

int32_t NodeList::search_sequence_once(int32_t i, int32_t from, int32_t* start) const
{
    MatchDepth depth;
    RegexpNode n = node(i);
    bool last = i == count - 1;
    if (n.quantifier && n.min_count == 0 && n.lookaround) {
        for (int32_t a = from; a <= length; ++a) {
            int32_t end = match_optional_with_lookaround(i, n, a, from);
            if (end >= 0) {
                *start = a;
                return end;
            }
        }
        return -1;
    }
    if (n.quantifier && n.min_count == 0) {
        if (last) {
            *start = from;
            return is_lazy(n) ? from : extend_run(n, from, 0);
        }
        int32_t rs;
        int32_t re = search_sequence(i + 1, from, &rs);
        if (re < 0)
            return -1;
        *start = extend_run_backward(n, rs, from);
        return re;
    }
    // The end of the subject is a place too: zero-width nodes and groups can match there.
    int32_t reps = n.quantifier ? n.min_count : 1;
    if (from > length)
        return -1;
    for (int32_t f = from;;) {
        count_match_step();
        int32_t s;
        int32_t h = find_node(i, n, f, &s, reps);
        if (h < 0)
            return -1;
        if (!n.lookaround || check_lookaround(n, from, s, h)) {
            if (last) {
                *start = s;
                return is_lazy(n) ? h : extend_run(n, h, reps);
            }
            int32_t end;
            if (n.quantifier & (QUANT_RANGE | QUANT_OPEN)) {
                int32_t o = extend_run(n, h, reps);
                end = -1;
                if (!is_lazy(n) && !rest_starts_after(i + 1, o, o)) {
                    int32_t rs;
                    int32_t re = search_sequence(i + 1, o, &rs);
                    if (re >= 0 && rs == o)
                        end = re;
                }
                if (end < 0)
                    end = walk_occurrences(i, n, h, o, is_lazy(n));
            } else {
                end = match_sequence_at(i + 1, h, from);
            }
            if (end >= 0) {
                *start = s;
                return end;
            }
        }
        f = s + 1;
        if (f > length)
            return -1;
    }
}

int32_t NodeList::match_sequence_at(int32_t i, int32_t a, int32_t b0) const
{
    MatchDepth depth;
    RegexpNode n = node(i);
    bool last = i == count - 1;
    if (n.quantifier && n.min_count == 0 && n.lookaround)
        return match_optional_with_lookaround(i, n, a, b0);
    if (n.quantifier && n.min_count == 0) {
        if (last)
            return is_lazy(n) ? a : extend_run(n, a, 0);
        int32_t e = extend_run(n, a, 0);
        if (!is_lazy(n) && !rest_starts_after(i + 1, e, e)) {
            int32_t rs;
            int32_t re = search_sequence(i + 1, e, &rs);
            if (re >= 0 && rs == e)
                return re;
        }
        return walk_occurrences(i, n, a, e, is_lazy(n));
    }
    int32_t reps = n.quantifier ? n.min_count : 1;
    int32_t r = match_node_at(i, n, a, reps);
    if (r < 0)
        return -1;
    if (n.lookaround && !check_lookaround(n, b0, a, r))
        return -1;
    if (last)
        return is_lazy(n) ? r : extend_run(n, r, reps);
    if (!(n.quantifier & (QUANT_RANGE | QUANT_OPEN)))
        return match_sequence_at(i + 1, r, b0);
    int32_t o = extend_run(n, r, reps);
    if (!is_lazy(n)) {
        int32_t re = match_sequence_at(i + 1, o, b0);
        if (re >= 0)
            return re;
    }
    return walk_occurrences(i, n, r, o, is_lazy(n));
}

}  // namespace

bool match_class_escape(uint8_t bits, uint16_t u)
{
    return ((bits & CLASS_WORD) && is_word_unit(u)) || ((bits & CLASS_NOT_WORD) && !is_word_unit(u)) ||
           ((bits & CLASS_DIGIT) && is_ascii_digit(u)) || ((bits & CLASS_NOT_DIGIT) && !is_ascii_digit(u)) ||
           ((bits & CLASS_SPACE) && is_blank_unit(u)) || ((bits & CLASS_NOT_SPACE) && !is_blank_unit(u));
}

namespace {

// The search of a pattern from start, which may be the end of the subject (nested searches
// of groups and lookarounds reach it). A pattern with no nodes is an empty alternative and
// matches the empty text at start.
int32_t search_pattern(const uint16_t* subject, int32_t length, int32_t start, ValueHandle regexp,
                       int32_t* match_start, uint8_t flags)
{
    MatchDepth depth;
    uint8_t* record = regexp_record(regexp);  // read once: each field would look it up again
    int32_t count = regexp_node_count(record);
    if (start < 0 || start > length)
        return -1;
    uint8_t* items = count > 0 ? storage_ptr(regexp_item_list(record)) : nullptr;
    if (regexp_options(record) & OPTION_BRANCH_LIST) {
        int32_t best_end = -1;
        for (int32_t b = 0; b < count; ++b) {
            int32_t s;
            int32_t e = search_pattern(subject, length, start, load_u32(items + 4 * b), &s, flags);
            if (e >= 0 && (best_end < 0 || s < *match_start)) {
                best_end = e;
                *match_start = s;
            }
        }
        return best_end;
    }
    if (count == 0) {
        *match_start = start;
        return start;
    }
    NodeList nodes{subject, length, items, regexp_pool(record), count, flags};
    if (flags & OPTION_STICKY) {
        *match_start = start;
        return nodes.match_sequence_at(0, start, start);
    }
    return nodes.search_sequence(0, start, match_start);
}

}  // namespace

int32_t regexp_search(const uint16_t* subject, int32_t length, int32_t start, ValueHandle regexp,
                      int32_t* match_start, uint8_t flags)
{
    if (regexp_node_count(regexp) == 0 || start < 0 || start >= length)
        return -1;
    match_step_budget = BASE_MATCH_STEPS + MATCH_STEPS_PER_UNIT * static_cast<int64_t>(length);
    match_steps_left = match_step_budget;
    return search_pattern(subject, length, start, regexp, match_start, flags);
}

int64_t regexp_search_steps() { return match_step_budget - match_steps_left; }
