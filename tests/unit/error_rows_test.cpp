// The error rows of errors.def: one row per code (apart from the codes raised for different
// faults with different texts), ordered by code, and every row raised through the real
// raisers, with its code and its text as raise_eval_error(ERR_X, ...) passes them, gives
// exactly its code and its text.
#include <map>
#include <set>
#include <string>

#include "tests/unit/engine_fixture.h"

namespace {

// The codes that are raised for different faults with different texts, one row each.
const std::set<int> CODES_WITH_SEVERAL_TEXTS = {1170, 1175, 1215, 1435, 1775, 6375};

TEST(ErrorRows, OrderedByCodeAndOneRowPerCode)
{
    std::map<int, std::set<std::string>> texts;
    for (int i = 0; i < ERROR_ROW_COUNT; i++) {
        const ErrorRow& row = ERROR_ROWS[i];
        SCOPED_TRACE(row.name);
        EXPECT_GT(row.code, 0);
        EXPECT_GT(std::strlen(row.name), 0u);
        EXPECT_GT(std::strlen(row.text), 0u);
        if (i > 0) {
            EXPECT_LE(ERROR_ROWS[i - 1].code, row.code);
        }
        // Two rows of one code with one text would be one row.
        EXPECT_TRUE(texts[row.code].insert(row.text).second);
    }
    for (const auto& [code, code_texts] : texts)
        EXPECT_EQ(code_texts.size() > 1, CODES_WITH_SEVERAL_TEXTS.count(code) == 1) << code;
}

// The arguments a row's conversions get, and the text they give: the i-th %s "arg<i>", the
// i-th %d 40 + i, %.1s "qz" (giving "q"), %.*s 3 and "abcdef" (giving "abc").
struct Samples {
    std::string conversions;  // "s d .1s .*s", space-separated
    std::string text;
};

Samples expand_samples(const char* format)
{
    Samples samples;
    int position = 0;
    for (const char* p = format; *p; p++) {
        if (*p != '%') {
            samples.text += *p;
            continue;
        }
        std::string conversion;
        while (*++p && std::strchr(".*0123456789", *p))
            conversion += *p;
        if (*p == 0)
            break;
        conversion += *p;
        if (conversion == "%") {
            samples.text += '%';
            continue;
        }
        if (conversion == "s")
            samples.text += "arg" + std::to_string(position);
        else if (conversion == "d")
            samples.text += std::to_string(40 + position);
        else if (conversion == ".1s")
            samples.text += "q";
        else if (conversion == ".*s")
            samples.text += "abc";
        else
            samples.text += "<unknown conversion %" + conversion + ">";
        samples.conversions += (samples.conversions.empty() ? "" : " ") + conversion;
        position++;
    }
    return samples;
}

// Calls raise with the sample arguments of a list of conversions; false when the list has
// no samples here (a new argument list in errors.def needs a line below).
template <class Raise>
bool raise_with_samples(const std::string& conversions, Raise raise)
{
    if (conversions.empty())
        raise();
    else if (conversions == "s")
        raise("arg0");
    else if (conversions == "d")
        raise(40);
    else if (conversions == "s s")
        raise("arg0", "arg1");
    else if (conversions == "s d")
        raise("arg0", 41);
    else if (conversions == "d s")
        raise(40, "arg1");
    else if (conversions == "s s s s")
        raise("arg0", "arg1", "arg2", "arg3");
    else if (conversions == ".*s")
        raise(3, "abcdef");
    else if (conversions == ".1s .1s s")
        raise("qz", "qz", "arg2");
    else if (conversions == "s .1s s")
        raise("arg0", "qz", "arg2");
    else
        return false;
    return true;
}

using ErrorRowRaise = EngineTest;

// How a row is raised: as a run-time error, as a parse error, or chosen at run time as either.
enum class Raiser { EVAL, PARSE, ROW, PARSE_ROW };

TEST_F(ErrorRowRaise, EveryRowRaisesItsCodeAndText)
{
    set_module_path(0, "rows.js");
    running_module = 0;
    running_position = 3u << 16 | 2u;
    parse_line = 9;
    for (int i = 0; i < ERROR_ROW_COUNT; i++) {
        auto id = static_cast<ErrorId>(i);
        const ErrorRow& row = error_row(id);
        SCOPED_TRACE(row.name);
        Samples samples = expand_samples(row.text);
        std::string code = std::to_string(row.code);
        for (Raiser raiser : {Raiser::EVAL, Raiser::PARSE, Raiser::ROW, Raiser::PARSE_ROW}) {
            // A run-time choice raises a row without arguments; a parse error one with one text.
            if (raiser == Raiser::ROW && !samples.conversions.empty())
                continue;
            if (raiser == Raiser::PARSE_ROW && !samples.conversions.empty() && samples.conversions != "s")
                continue;
            clear_journal();
            ScriptJump jump{-1, 0};
            bool raised = raise_with_samples(samples.conversions, [&](auto... args) {
                jump = expect_jump([&] {
                    if (raiser == Raiser::ROW)
                        raise_eval_row(id);
                    if (raiser == Raiser::PARSE_ROW && samples.conversions.empty())
                        raise_parse_row(id);
                    if (raiser == Raiser::PARSE_ROW)
                        raise_parse_row(id, "arg0");
                    if (raiser == Raiser::PARSE)
                        raise_parse_message(row.code, row.text, args...);
                    raise_eval_message(row.code, row.text, args...);
                });
            });
            ASSERT_TRUE(raised) << "no sample arguments for the conversions '" << samples.conversions << "'";
            bool parse = raiser == Raiser::PARSE || raiser == Raiser::PARSE_ROW;
            std::string head =
                parse ? "PARSE ERROR " + code + " (rows.js:9) : " : "EVAL ERROR " + code + " (rows.js:2:3) : ";
            EXPECT_EQ(std::string(message_buffer), head + samples.text);
            ErrorFields fields = error_fields(jump.value);
            EXPECT_EQ(std::string(fields.code, fields.code_length), code);
            EXPECT_EQ(raised_message(jump), head + samples.text);
            EXPECT_EQ(journal_text(), head + samples.text + "\n");
        }
    }
    parse_line = 0;
}

}  // namespace
