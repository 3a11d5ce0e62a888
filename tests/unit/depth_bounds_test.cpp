// Every recursion that input controls, driven to 100000 levels through the program itself
// (one CGI run per case): each ends in its clear error, or simply runs, and the response
// is complete, never cut off by a crash. Deep values are built by loops in the script;
// only the cases about source nesting are deep source text, and those about compiled
// images a deep image.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/values/buffer_sizes.h"
#include "host/module_image.h"
#include "tests/image_writer/module_image_writer.h"

namespace {

constexpr int DEEP = 100000;

// The fields of the request and response records: a CountedNumber and a CountedText.
std::string counted_number(size_t n)
{
    std::string digits = std::to_string(n);
    return static_cast<char>('0' + digits.size()) + digits;
}
std::string counted_text(const std::string& text) { return counted_number(text.size()) + text; }

// An A section binding the global x: depth Arrays, each a temporary holding the one before.
// A temporary leaves the list when a field takes it, so every level can reuse one name.
std::string deep_section(int depth)
{
    const std::string name = counted_text("^A000001");
    std::string entries;
    std::string previous = "O1";  // the Integer 1
    for (int i = 1; i < depth; i++) {
        entries += "a" + counted_number(1) + name + previous;
        previous = name;
    }
    entries += "A" + counted_number(1) + counted_text("x") + previous;
    return "A" + counted_number(static_cast<size_t>(depth)) + counted_number(entries.size()) + entries;
}

std::string repeated(const std::string& piece, int n)
{
    std::string text;
    for (int i = 0; i < n; i++)
        text += piece;
    return text;
}

// The module of each case: builders of deep values, and main, which sends what run()
// returns as r, or the code of what it raised as e. repeated(t, n) doubles t until it holds
// at least n copies.
const char PRELUDE[] = R"(
var N = 100000;
function arrays(n) { var a = 1; for (var i = 0; i < n; i++) a = [a]; return a; }
function keyed(n) { var a = 1; for (var i = 0; i < n; i++) { var k = [a]; k[100] = 0; k.pop(); a = k; } return a; }
function objects(n) { var a = 1; for (var i = 0; i < n; i++) a = {v: a}; return a; }
function repeated(t, n) { var s = t; while (s.length < n * t.length) s += s; return s; }
function main() { try { sendToFront("r", run()); } catch (e) { sendToFront("e", e.name); } }
)";

// Source text nested levels deep: open that many times, the middle, close that many times,
// then ";" and the text after.
struct SourceNesting {
    const char* open;
    const char* middle;
    const char* close;
    int levels = DEEP;
    const char* after = "";
};

// One level of groups that each open with a run of negations: every expression fits its
// token slots and the groups fit the nesting bound, while the Operations nest 1000 times
// as deep as the groups.
const std::string NEGATED_GROUP = "(" + std::string(1000, '!');

// A chain of text conversions as deep as an image may nest ends in the stack bound; the
// small-buffers build shrinks the buffers that make their frames big, so there it runs.
const char* const TEXT_CALLS_RESULT = SCRIPTRUN_SMALL_BUFFERS ? "s11rO0" : "S141400";

struct DepthCase {
    const char* name;
    const char* code;            // module text after the prelude
    SourceNesting source;        // deep source text after it, when open is set
    int section_depth;           // an A section of that many nested Arrays bound as x, when above 0
    const char* expected;        // a record the response holds
    int image_depth = 0;         // a compiled image d.jo loaded before t.js, nested that deep, when above 0
    NestedChain image_kind = NestedChain::NEGATIONS;
};

// Reads one CountedNumber or CountedText at p; false when the bytes do not form one.
bool skip_counted(const std::string& s, size_t& p, bool text)
{
    if (p >= s.size())
        return false;
    int k = s[p] >= 'A' && text ? s[p] - 'A' : s[p] - '0';
    if (k < 0 || k > 10 || p + 1 + k > s.size())
        return false;
    size_t n = 0;
    for (int i = 1; i <= k; i++) {
        if (s[p + i] < '0' || s[p + i] > '9')
            return false;
        n = n * 10 + static_cast<size_t>(s[p + i] - '0');
    }
    p += 1 + k + (text ? n : 0);
    return p <= s.size();
}

// The response ends with its C record (four CountedNumbers) or its S record (two texts).
bool ends_complete(const std::string& out)
{
    for (size_t at = out.rfind('C'); at != std::string::npos && at > 0; at = out.rfind('C', at - 1)) {
        size_t p = at + 1;
        bool ok = true;
        for (int i = 0; i < 4 && ok; i++)
            ok = skip_counted(out, p, false);
        if (ok && p == out.size())
            return true;
    }
    for (size_t at = out.rfind('S'); at != std::string::npos && at > 0; at = out.rfind('S', at - 1)) {
        size_t p = at + 1;
        if (skip_counted(out, p, true) && skip_counted(out, p, true) && p == out.size())
            return true;
    }
    return false;
}

void PrintTo(const DepthCase& c, std::ostream* out) { *out << c.name; }

const DepthCase CASES[] = {
    {"SourceArrayLiterals", "var x = ", {"[", "1", "]"}, 0, "S141060"},
    {"SourceParentheses", "var x = ", {"(", "1", ")"}, 0, "S141120"},
    {"SourceUnaryChain", "var x = ", {"!", "1", ""}, 0, "S141120"},
    {"SourceBlocks", "", {"{", "x;", "}"}, 0, "S141000"},
    {"SourceCallArguments", "var x = ", {"f(", "1", ")"}, 0, "S141120"},
    {"SourceNegatedGroups", "function run() { return ", {NEGATED_GROUP.c_str(), "1", ")", 180, " }"}, 0,
     "s11e141400"},
    {"ScriptRecursion", "function f(n) { return f(n + 1); } function run() { return f(0); }", {}, 0, "s11e141400"},
    {"SortComparatorsThatSort", "function c(a, b) { [2, 1].sort(c); return 0; } function run() { return [2, 1].sort(c); }",
     {}, 0, "s11e141400"},
    {"ReleaseArrays", "function run() { var a = arrays(N); a = 0; return 'freed'; }", {}, 0, "s11r15freed"},
    {"ReleaseKeyedArrays", "function run() { var a = keyed(N); a = 0; return 'freed'; }", {}, 0, "s11r15freed"},
    {"ReleaseObjects", "function run() { var a = objects(N); a = 0; return 'freed'; }", {}, 0, "s11r15freed"},
    {"ValueText", "function run() { return [arrays(N)].join(); }", {}, 0, "s11e142520"},
    {"ValueTextPlainForm", "function run() { return String(objects(N)); }", {}, 0, "s11e142522"},
    {"Clone", "function run() { return new Array(keyed(N)); }", {}, 0, "s11e141420"},
    {"CompareDeepArrays", "function run() { return arrays(N) == arrays(N); }", {}, 0, "s11r15false"},
    {"SortDeepValues", "function run() { return [arrays(N), arrays(N)].sort(); }", {}, 0, "s11e142522"},
    {"FrontRecordsOfArrays", "function run() { sendToFront('x', arrays(N)); }", {}, 0, "s11e141215"},
    {"FrontRecordsOfObjects", "function run() { sendToFront('x', [objects(N)]); }", {}, 0, "s11e141215"},
    {"FrontRecordOfACycle", "function run() { var a = [1]; a.push(a); sendToFront('x', a); }", {}, 0, "s11e141215"},
    {"RegexpNestedGroups", "function run() { return new RegExp(repeated('(', N) + 'a' + repeated(')', N)).test('a'); }",
     {}, 0, "S144640"},
    {"RegexpLongAlternation", "function run() { return new RegExp('a' + repeated('|b', N)).test('b'); }", {}, 0,
     "S144710"},
    {"RegexpLongNodeList", "function run() { return new RegExp(repeated('a?', 16384)).test('aa'); }", {}, 0,
     "s11e145035"},
    // Request data is bound before the run phase, in the area that is never given back:
    // 100000 levels do not fit there, so the script gets half as many.
    {"RequestSections", "function run() { return 0; }", {}, DEEP, "S141435"},
    {"RequestSectionsSentBack", "function run() { sendToFront('x', x); }", {}, DEEP / 2, "s11e141215"},
    {"RequestSectionsAsText", "function run() { return x.toString(); }", {}, DEEP / 2, "s11e142520"},
    {"RequestSectionsReleased", "function run() { x = 0; return 'freed'; }", {}, DEEP / 2, "s11r15freed"},
    {"ImageCode", "function run() { return 0; }", {}, 0, "S141165", DEEP, NestedChain::NEGATIONS},
    {"ImageData", "function run() { return 0; }", {}, 0, "S141165", DEEP, NestedChain::ARRAYS},
    {"ImageTextCalls", "function run() { return 0; }", {}, 0, TEXT_CALLS_RESULT, IMAGE_NESTING_LIMIT,
     NestedChain::TEXT_CALLS},
};

class DepthBounds : public ::testing::TestWithParam<DepthCase> {
protected:
    // The program runs from a folder of its own beside it (its configuration is looked for
    // in its own folder): a hard link when the file system allows, else a copy.
    static void SetUpTestSuite()
    {
        std::string program = SCRIPTRUN_PROGRAM_PATH;
        std::string pattern = program.substr(0, program.rfind('/') + 1) + "depth-run.XXXXXX";
        dir_ = mkdtemp(pattern.data());
        std::string copy = dir_ + "/scriptrun";
        if (link(program.c_str(), copy.c_str()) != 0) {
            std::ifstream from(program, std::ios::binary);
            std::ofstream(copy, std::ios::binary) << from.rdbuf();
            chmod(copy.c_str(), 0755);
        }
        std::ofstream(dir_ + "/QOLT.config") << "MODULE_DIR=.\n";
    }
    static void TearDownTestSuite()
    {
        for (const char* file : {"scriptrun", "QOLT.config", "t.js", "d.jo", "request", "out", "err"})
            unlink((dir_ + "/" + file).c_str());
        rmdir(dir_.c_str());
    }

    struct Run {
        int status;
        std::string out;
        std::string err;
    };
    // One CGI run of the module, after the image when there is one, with the extra request
    // records.
    static Run run_request(const std::string& module, const std::vector<uint8_t>& image, const std::string& section)
    {
        std::ofstream(dir_ + "/t.js") << module;
        std::string paths = counted_text("t.js");
        if (!image.empty()) {
            std::ofstream(dir_ + "/d.jo", std::ios::binary)
                .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
            paths = counted_text("d.jo") + paths;
        }
        std::string request = "P" + counted_text("main()") + "M" + counted_number(image.empty() ? 1 : 2) +
                              counted_number(paths.size()) + paths + section;
        std::ofstream(dir_ + "/request") << request;
        std::string length = "CONTENT_LENGTH=" + std::to_string(request.size());
        pid_t pid = fork();
        if (pid == 0) {
            int in = open((dir_ + "/request").c_str(), O_RDONLY);
            int out = open((dir_ + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open((dir_ + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0 || chdir(dir_.c_str()) != 0)
                _exit(98);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            char* env[] = {length.data(), const_cast<char*>("REMOTE_ADDR=10.1.2.3"), nullptr};
            char* argv[] = {const_cast<char*>("./scriptrun"), nullptr};
            execve("./scriptrun", argv, env);
            _exit(97);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        auto slurp = [](const std::string& path) {
            std::ifstream file(path, std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            return text.str();
        };
        return Run{status, slurp(dir_ + "/out"), slurp(dir_ + "/err")};
    }

    static std::string dir_;
};
std::string DepthBounds::dir_;

TEST_P(DepthBounds, EndsInAClearErrorOrRuns)
{
    const DepthCase& c = GetParam();
    std::string module = PRELUDE + std::string(c.code);
    if (c.source.open)
        module += repeated(c.source.open, c.source.levels) + c.source.middle + repeated(c.source.close, c.source.levels) +
                  ";" + c.source.after;
    std::vector<uint8_t> image = c.image_depth > 0 ? write_nested_image(c.image_kind, c.image_depth) : std::vector<uint8_t>{};
    Run run = run_request(module + "\n", image, c.section_depth > 0 ? deep_section(c.section_depth) : "");
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << "the run did not end normally\n" << run.err.substr(0, 2000);
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out.substr(0, 300);
    EXPECT_TRUE(ends_complete(run.out)) << "the response is cut off: " << run.out.substr(0, 300);
}

INSTANTIATE_TEST_SUITE_P(Table, DepthBounds, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

}  // namespace
