// Helpers of the regular-expression tests: compiling a UTF-8 pattern text and a compact
// description of the compiled records to compare against.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "builtins/regexp/regexp_compiler.h"
#include "builtins/regexp/regexp_nodes.h"
#include "builtins/utf16_text.h"
#include "engine/values/cell_layouts.h"

// Units of a UTF-8 text with a 0 unit before and after them, as the engine's callers build.
inline std::vector<uint16_t> to_units(const std::string& text)
{
    std::vector<uint16_t> units(text.size() + 3, 0);
    int32_t n = MultiToWide(text.data(), static_cast<int32_t>(text.size()), units.data() + 1,
                            static_cast<int32_t>(text.size()));
    units.resize(static_cast<size_t>(n) + 2);
    return units;
}

inline ValueHandle compile_text(const std::string& pattern, uint8_t options = 0)
{
    std::vector<uint16_t> units = to_units(pattern);
    return regexp_compile(units.data() + 1, static_cast<int32_t>(units.size()) - 2, options);
}

// Each node as: opcode, 'units' for literals and classes, /quantifier:min-max, #tag,
// a lookaround letter and (content) for a sub-pattern; branches joined by " | ".
inline std::string describe_regexp(ValueHandle regexp)
{
    std::string out;
    int32_t n = regexp_node_count(regexp);
    if (regexp_options(regexp) & OPTION_BRANCH_LIST) {
        for (int32_t i = 0; i < n; ++i)
            out += (i ? " | " : "") + describe_regexp(regexp_branch(regexp, i));
        return out;
    }
    const uint8_t* list = regexp_items(regexp);
    const uint8_t* pool = regexp_pool(regexp);
    char text[64];
    for (int32_t i = 0; i < n; ++i) {
        RegexpNode node = read_regexp_node(list, i);
        if (i)
            out += ' ';
        out += std::to_string(node.opcode);
        bool has_units = node.opcode == NODE_RUN || node.opcode == NODE_UNIT || node.opcode == NODE_CLASS ||
                         node.opcode == NODE_NEGATED_CLASS;
        if (has_units) {
            out += '\'';
            for (int32_t k = 0; k < node.unit_count; ++k) {
                uint16_t u = pool_unit(pool, node.pool_offset + k);
                if (u >= 32 && u < 127)
                    out += static_cast<char>(u);
                else
                    out += "\\" + std::to_string(u);
            }
            out += '\'';
        }
        if (node.quantifier) {
            std::snprintf(text, sizeof text, "/%x:%d-%d", node.quantifier, node.min_count, node.max_count);
            out += text;
        }
        if (node.tag) {
            std::snprintf(text, sizeof text, "#%x", node.tag);
            out += text;
        }
        if (node.opcode == NODE_BACKREFERENCE)
            out += "@" + std::to_string(node.pool_offset);
        if (node.lookaround)
            out += static_cast<char>(node.lookaround);
        if (node.name_id)
            out += "<name>";
        if (node.sub_pattern)
            out += "(" + describe_regexp(node.sub_pattern) + ")";
    }
    return out;
}
