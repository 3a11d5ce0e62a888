// The module fetch ("M" and its two reply frames), the three per-module lists and their text
// forms, and the lookup of a module by the path a debugger names it with.
#include "debuglink/module_delivery.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "debuglink/base64_reader.h"
#include "debuglink/link_framing.h"
#include "engine/compile/module_compiler.h"
#include "engine/values/errors.h"
#include "engine/values/snippet.h"
#include "host/module_loader.h"
#include "host/module_table.h"

ModuleLists module_lists[MODULE_LIST_SLOTS];

namespace {

constexpr uint64_t MODULE_FRAME_LIMIT = 64u << 20;  // a module's text or base64 image
constexpr uint64_t LIST_FRAME_LIMIT = 8191;          // the three lists of a module
constexpr size_t LIST_ENTRY_LIMIT = 0x7FFF;         // entries of one list (a 16-bit count)
constexpr size_t MODULE_PATH_LIMIT = 1002;

constexpr const char USE_FILE[] = "&&&&";

bool begins_with(const std::string& text, const char* head) { return text.compare(0, std::strlen(head), head) == 0; }

int16_t read_line_number(const char* p) { return static_cast<int16_t>(std::atoi(p)); }

void check_entry_count(size_t n)
{
    if (n > LIST_ENTRY_LIMIT)
        debug_abort_link();
}

// The entries "line:body;" + one skipped byte of a trace-point or condition text, in order;
// the list ends when the byte after ';' ends the text, when no ':' is left, or at an entry
// whose ':' has no ';' after it.
template <class Add>
void for_each_entry(const std::string& text, Add add)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t colon = text.find(':', at);
        if (colon == std::string::npos)
            return;
        size_t semicolon = text.find(';', colon + 1);
        if (semicolon == std::string::npos)
            return;
        add(text.c_str() + at, text.substr(colon + 1, semicolon - colon - 1));
        if (semicolon + 1 >= text.size())
            return;
        at = semicolon + 2;
    }
}

// Frame 2: one skipped byte, trace points, "###", one skipped byte, breakpoints, "$$$", one
// skipped byte, conditions.
void apply_list_frame(const std::string& frame, int module)
{
    ModuleLists& lists = module_lists[module];
    size_t traces_end = frame.find("###");
    if (traces_end == std::string::npos)
        return;
    if (traces_end == 0)
        lists.trace_points.clear();
    else
        parse_trace_points(frame.substr(1, traces_end - 1), &lists);
    size_t breaks_start = traces_end + 4;
    size_t breaks_end = frame.find("$$$", traces_end + 3);
    if (breaks_end == std::string::npos)
        return;
    if (breaks_end > breaks_start)
        parse_breakpoint_lines(frame.substr(breaks_start, breaks_end - breaks_start), &lists);
    else
        lists.breakpoints.clear();
    if (breaks_end + 3 < frame.size())
        parse_break_conditions(frame.size() > breaks_end + 4 ? frame.substr(breaks_end + 4) : "", module, &lists);
    else
        lists.conditions.clear();
}

// Frame 1 after its kind byte: an image ('o', base64) or source text.
int32_t compile_delivered_module(std::string& frame, HandleList* statements)
{
    if (frame[0] == 'o') {
        std::vector<uint8_t> image = base64_decode(frame.data() + 1, frame.size() - 1);
        frame.clear();
        place_module_image(image.data(), image.size(), statements);
    } else {
        compile_module(frame.data() + 1, loading_module, statements);
    }
    return statements->count;
}

// The two reply frames of an "M" request: the module, then its lists.
int32_t debug_receive_module(HandleList* statements)
{
    std::string module = debug_receive_frame(LINK_POLL_MS, MODULE_FRAME_LIMIT);
    if (module.empty() || begins_with(module, USE_FILE))
        return -1;
    std::string lists = debug_receive_frame(LINK_POLL_MS, LIST_FRAME_LIMIT);
    if (begins_with(lists, USE_FILE))
        return -1;
    apply_list_frame(lists, loading_module);
    return compile_delivered_module(module, statements);
}

}  // namespace

void parse_breakpoint_lines(const std::string& text, ModuleLists* lists)
{
    std::vector<int16_t> lines;
    size_t at = 0;
    for (size_t colon; (colon = text.find(':', at)) != std::string::npos; at = colon + 1) {
        lines.push_back(read_line_number(text.c_str() + at));
        check_entry_count(lines.size());
    }
    lists->breakpoints = std::move(lines);
}

void parse_trace_points(const std::string& text, ModuleLists* lists)
{
    std::vector<TracePoint> points;
    for_each_entry(text, [&](const char* line, const std::string& label) {
        points.push_back({read_line_number(line), label});
        check_entry_count(points.size());
    });
    lists->trace_points = std::move(points);
}

void parse_break_conditions(const std::string& text, int module, ModuleLists* lists)
{
    std::vector<BreakCondition> conditions;
    for_each_entry(text, [&](const char* line, const std::string& expression) {
        check_entry_count(conditions.size() + 1);
        BreakCondition condition{read_line_number(line), {}};
        std::string code = expression;
        DebugOutcome outcome = compile_debug_text(code.data(), module, &condition.code);
        if (!outcome.ok) {
            free_if_unreferenced(outcome.error);
            debug_message("評価する式が不正 '%s'", make_snippet(expression.c_str(), 100));
            condition.line = 0;
        }
        conditions.push_back(std::move(condition));
    });
    lists->conditions = std::move(conditions);
}

std::string normal_module_path(const std::string& path)
{
    std::string normal = path;
    for (char& c : normal)
        if (c == '\\')
            c = '/';
    return normal;
}

int find_module_by_path(const std::string& path)
{
    std::string wanted = normal_module_path(path.substr(0, 511));
    for (int n = 0; n < module_count(); n++)
        if (normal_module_path(module_path(n)) == wanted)
            return n;
    if (module_count() >= MODULE_SLOT_LIMIT && wanted == module_path(MAIN_SCRIPT_MODULE))
        return MAIN_SCRIPT_MODULE;
    return -1;
}

bool fetch_module_from_debugger(HandleList* statements)
{
    if (debug_socket == NO_SOCKET)
        return false;
    parse_line = 1;
    std::string path = module_path(loading_module);
    if (path.size() > MODULE_PATH_LIMIT)
        path.resize(MODULE_PATH_LIMIT);
    try {
        debug_send_payload("M" + path);
        return debug_receive_module(statements) > 0;
    } catch (const LinkFailure&) {
        return false;  // this module and every later one come from their files
    }
}
