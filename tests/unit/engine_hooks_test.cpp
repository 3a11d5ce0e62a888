// The engine reaches the host and the built-ins only through the hooks they fill in: raised
// errors take the journal and the module path from the host services, Dates and RegExps take
// their value text from the built-ins' text forms, and regular-expression literals go to the
// built-ins' compiler. Without a hook the engine stays sound.
#include <string>

#include "engine/compile/tokenizer.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/host_services.h"
#include "engine/values/value_text.h"
#include "tests/unit/compiler_fixture.h"

namespace {

// Every hook as it was, put back when the test ends.
struct SavedHooks {
    HostServices services = host_services;
    BuiltinTextForms forms = builtin_text_forms;
    const char* (*literal_compiler)(const char*, ValueHandle*) = regexp_literal_compiler;
    ~SavedHooks()
    {
        host_services = services;
        builtin_text_forms = forms;
        regexp_literal_compiler = literal_compiler;
    }
};

std::string journal_seen;
void record_journal(const char* text, int32_t length) { journal_seen.append(text, static_cast<size_t>(length)); }
const char* path_of_module(int n) { return n == 3 ? "lib/three.js" : "other.js"; }

struct TextOutcome {
    std::string text;  // empty when it raised
    std::string code;  // the code it raised
};

TextOutcome plain_text(ValueHandle value)
{
    try {
        TextBuilder buffer;
        int32_t length;
        char* text = value_to_text(value, &length, buffer);
        return {std::string(text, length), ""};
    } catch (const ScriptJump& jump) {
        ErrorFields fields = error_fields(jump.value);
        return {"", std::string(fields.code, fields.code_length)};
    }
}

using EngineHooks = CompilerTest;

TEST_F(EngineHooks, RaisesJournalAndNameModulesThroughTheHostServices)
{
    SavedHooks saved;
    journal_seen.clear();
    host_services = {record_journal, path_of_module};
    running_module = 3;
    running_position = 2u << 16 | 5u;
    ScriptJump eval = expect_jump([] { raise_eval_error(ERR_DIVISION_BY_ZERO); });
    loading_module = 0;
    parse_line = 9;
    ScriptJump parse = expect_jump([] { raise_parse_error(ERR_BAD_STATEMENT, "x"); });
    EXPECT_EQ(raised_message(eval), "EVAL ERROR 2330 (lib/three.js:5:2) : オペレーション不正(０割)");
    EXPECT_EQ(raised_message(parse), "PARSE ERROR 1000 (other.js:9) : ステートメント不正 'x'");
    EXPECT_EQ(journal_seen, raised_message(eval) + "\n" + raised_message(parse) + "\n");
    EXPECT_EQ(journal_used, 0) << "the host's own journal was written past the services";
}

TEST_F(EngineHooks, DatesAndRegExpsTakeTheirTextFromTheBuiltIns)
{
    SavedHooks saved;
    ValueHandle date;
    uint8_t* cell = alloc_cell(TYPE_DATE, &date, 0);
    set_date_month(cell, 0);  // January
    set_date_day_and_weekday(cell, 15 | 1 << 5);
    set_date_year(cell, 2024);
    ValueHandle regexp;
    regexp_literal_compiler("a+b/g", &regexp);
    const struct {
        ValueHandle value;
        const char* text;
    } cases[] = {{date, "2024-01-15 00:00:00"}, {regexp, "/a+b/g"}};
    for (const auto& c : cases) {
        TextOutcome connected = plain_text(c.value);
        EXPECT_EQ(connected.text, c.text);
        builtin_text_forms = {nullptr, nullptr};
        TextOutcome alone = plain_text(c.value);
        EXPECT_EQ(alone.code, "2522") << c.text << " has a text without the built-ins";
        builtin_text_forms = saved.forms;
    }
}

TEST_F(EngineHooks, RegExpLiteralWithoutTheCompilerIsAStatementError)
{
    SavedHooks saved;
    EXPECT_NE(compile("x = /a/;"), "");
    regexp_literal_compiler = nullptr;
    EXPECT_EQ(compile_error("x = /a/;"), "PARSE ERROR 1015 (t.js:1) : ステートメント不正(/a/;)");
}

}  // namespace
