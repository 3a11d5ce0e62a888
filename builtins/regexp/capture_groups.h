// The capture groups that a match reports: the capture nodes of a pattern's top-level node
// list in node order (a branch list has none), and the positions the last search left in them.
#pragma once
#include <cstdint>
#include <vector>

#include "builtins/regexp/regexp_nodes.h"
#include "engine/values/cell_layouts.h"

struct CaptureGroup {
    int32_t node;      // index in the top-level node list
    uint32_t name_id;  // 0 for an unnamed group
};

// Fills groups (emptied first), so that a caller may reuse one list.
inline void collect_top_level_captures(ValueHandle regexp, std::vector<CaptureGroup>& groups)
{
    groups.clear();
    if (regexp_options(regexp) & OPTION_BRANCH_LIST)
        return;
    const uint8_t* list = regexp_items(regexp);
    for (int32_t i = 0, n = regexp_node_count(regexp); i < n; i++) {
        RegexpNode node = read_regexp_node(list, i);
        if (node.opcode == NODE_CAPTURE)
            groups.push_back({i, node.name_id});
    }
}

inline std::vector<CaptureGroup> top_level_captures(ValueHandle regexp)
{
    std::vector<CaptureGroup> groups;
    collect_top_level_captures(regexp, groups);
    return groups;
}

struct CaptureSpan {
    int32_t start;
    int32_t end;
};
// The recorded positions of capture node i, kept within a subject of length units.
inline CaptureSpan capture_span(ValueHandle regexp, int32_t i, int32_t length)
{
    RegexpNode node = read_regexp_node(regexp_items(regexp), i);
    int32_t end = capture_end(node) < length ? capture_end(node) : length;
    int32_t start = capture_start(node) < end ? capture_start(node) : end;
    return {start, end};
}
