// The source text rebuilt from compiled patterns, and the value text of a RegExp.
#include <string>

#include "builtins/regexp/regexp_source.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/value_text.h"
#include "engine_fixture.h"
#include "regexp_helpers.h"

namespace {

// Compiles patterns, turns the records back into text and compares that with the expected source.
// The text is built from the nodes and not kept from the input, so folded letters, dropped group
// names and removed escapes are expected differences. The last test alters node bytes by hand to
// reach the errors for records that have no text.
class RegexpSourceTest : public EngineTest {};

std::string source_of(ValueHandle regexp)
{
    char initial[16];  // small, so that the buffer grows
    TextBuilder buffer(initial, sizeof initial);
    regexp_to_source(buffer, regexp);
    // The builder keeps a 0 behind the text that used does not count, also after it has grown.
    EXPECT_EQ(buffer.text[buffer.used], 0);
    return std::string(buffer.text, static_cast<size_t>(buffer.used));
}

struct SourceCase {
    const char* pattern;
    uint8_t options;
    const char* source;
};

TEST_F(RegexpSourceTest, SourceTexts)
{
    // Class ranges are stored as single units and found again when printing: five neighbours come
    // back as [a-e], four are listed as [abcd]. Lazy stars and pluses are written with braces, so
    // "a*?" returns as "a{0,}?".
    const SourceCase cases[] = {
        {"a*?b+?c{2,}d{2,5}?e{3}f??", 0, "a{0,}?b{1,}?c{2,}d{2,5}?e{3}f??"},
        {"abc", OPTION_IGNORE_CASE, "ABC"},
        {"[a-e]", 0, "[a-e]"},
        {"[a-d]", 0, "[abcd]"},
        {"[a-ex]", 0, "[a-ex]"},
        {"[\\da-z]", 0, "[\\da-z]"},
        {"[\\s]", 0, "[\\s]"},
        {"[^\\w\\S-]", 0, "[^\\w\\S-]"},
        {"[x-z]", OPTION_IGNORE_CASE, "[XYZ]"},
        {"(?<year>\\d{4})", 0, "(\\d{4})"},
        {"(?:a|b)c", 0, "(?:a|b)c"},
        {"(?:ab)+", 0, "(?:ab)+"},
        {"a|b", 0, "a|b"},
        {"x(?=y)", 0, "x(?=y)"},
        {"\\d(?!y)", 0, "\\d(?!y)"},
        {"(?<=y)x", 0, "(?<=y)x"},
        {"(?<!y)x", 0, "(?<!y)x"},
        {"a\\.b", 0, "a.b"},
        {"a\\n", 0, "a\n"},
        {"^\\bé.\\B$", 0, "^\\bé.\\B$"},
        {"(a)\\1{2}[^]*", 0, "(a)\\1{2}[^]*"},
        {"\\w+\\W\\D?\\S{1,3}", 0, "\\w+\\W\\D?\\S{1,3}"},
        {"\\u3042+", 0, "あ+"},
    };
    for (const SourceCase& c : cases)
        EXPECT_EQ(source_of(compile_text(c.pattern, c.options)), c.source) << c.pattern;
}

TEST_F(RegexpSourceTest, LongSourceGrowsTheBuffer)
{
    std::string pattern;
    // Six characters a round make 18000 bytes, far beyond the 16 the buffer starts with.
    for (int i = 0; i < 3000; ++i)
        pattern += "(?:ab)";
    std::string expected = pattern;
    EXPECT_EQ(source_of(compile_text(pattern)), expected);
}

TEST_F(RegexpSourceTest, ValueText)
{
    ValueHandle r;
    regexp_compile_literal("x/gimsy", &r);
    TextBuilder buffer;
    int32_t length;
    char* text = value_to_text(r, &length, buffer);
    // The option letters come in a fixed order, whatever order the literal used: "gimsy" is
    // printed as "imgys".
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), "/X/imgys");
    regexp_compile_literal("a|b/", &r);
    // The buffer is used again, and the result holds only the new text. The branch-list bit of
    // this record adds no option letter.
    text = value_to_text(r, &length, buffer);
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), "/a|b/");
}

TEST_F(RegexpSourceTest, UnrenderableRecords)
{
    ValueHandle r = compile_text("\\0");  // a literal 0 unit gives no text
    ScriptJump jump = expect_jump([&] { source_of(r); });
    EXPECT_EQ(std::string(error_fields(jump.value).code, 4), "5055");
    r = compile_text("a+");
    regexp_items(r)[9] = 0x10;  // a quantifier byte the compiler never makes
    jump = expect_jump([&] { source_of(r); });
    EXPECT_EQ(std::string(error_fields(jump.value).code, 4), "5050");
    // Byte 9 still holds the bad quantifier, so 5065 in place of 5050 shows that the opcode is
    // judged first.
    regexp_items(r)[8] = 99;
    jump = expect_jump([&] { source_of(r); });
    EXPECT_EQ(std::string(error_fields(jump.value).code, 4), "5065");
    EXPECT_NE(raised_message(jump).find("正規表現のコマンド不正"), std::string::npos);
}

}  // namespace
