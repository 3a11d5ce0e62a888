// The String method and statics tables: every name selects its own column, the columns have
// their widths, and the count columns hold the counts each method is called with.
#include <string>

#include "builtins/builtin_tables.h"
#include "engine_fixture.h"

namespace {

// Checks five packed name tables against widths and counts stated here. The parameterised test
// runs once per TABLES row: it cuts the names text into fixed-width columns and looks each name up
// again, expecting the column it came from. The plain tests then probe single lookups, misses
// included, and the argument counts that check_method_call accepts or rejects.
struct TableCase {
    const char* label;
    const BuiltinMethodTable* table;
    int32_t width;
    int32_t methods;
};

const TableCase TABLES[] = {
    {"String", &STRING_METHODS, 14, 28},
    {"Math", &MATH_METHODS, 8, 9},
    {"Number", &NUMBER_METHODS, 12, 3},
    {"StringStatics", &STRING_STATICS, 14, 2},
    {"ObjectStatics", &OBJECT_STATICS, 14, 1},
};

class BuiltinTables : public EngineTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(BuiltinTables, EveryNameSelectsItsOwnColumn)
{
    const TableCase& c = GetParam();
    EXPECT_EQ(c.table->width, c.width);
    // This must stop the test on a mismatch, because the loop below indexes both the names and the
    // handlers by this count.
    ASSERT_EQ(c.table->method_count, c.methods);
    std::string names(c.table->names);
    ASSERT_GE(names.size(), static_cast<size_t>(c.width * c.methods));
    for (int32_t i = 0; i < c.methods; i++) {
        // Column i starts at byte i * width, so column 2 of Math is bytes 16 to 23. Names are
        // padded with spaces; one that fills its column has none, so find gives npos and substr
        // keeps it whole.
        std::string name = names.substr(static_cast<size_t>(i * c.width), static_cast<size_t>(c.width));
        name = name.substr(0, name.find(' '));
        ASSERT_FALSE(name.empty()) << "column " << i;
        ASSERT_NE(c.table->handlers[i], nullptr) << name;
        EXPECT_EQ(find_method_column(*c.table, name.c_str()), i) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, BuiltinTables, ::testing::ValuesIn(TABLES),
                         [](const auto& info) { return std::string(info.param.label); });

// Names inside other names run the method whose column holds their first occurrence.
TEST_F(EngineTest, StringMethodNamesFollowTheSubstringRule)
{
    // matchAll contains match, so the shorter name finds its own column only while it stands
    // before the longer one. A name found in no column gives -1.
    EXPECT_EQ(find_method_column(STRING_METHODS, "match"), 24);
    EXPECT_EQ(find_method_column(STRING_METHODS, "matchAll"), 25);
    EXPECT_EQ(find_method_column(STRING_METHODS, "at"), 2);
    EXPECT_EQ(find_method_column(STRING_METHODS, "trimLeft"), 26);
    EXPECT_EQ(find_method_column(STRING_METHODS, "toString"), -1);
    EXPECT_EQ(find_method_column(OBJECT_STATICS, "values"), -1);
}

// The count checks by table: exact counts, minimums and maximums with their own codes.
TEST_F(EngineTest, CountColumnsGiveTheCallShapes)
{
    struct Call {
        const BuiltinMethodTable* table;
        const char* name;
        int32_t argc;
        const char* code;  // null: accepted
    };
    // Some limits are tried on both sides: localeCompare takes 3 arguments and rejects 4. parseInt
    // has a code for each side, 2130 for none and 2135 for three.
    const Call calls[] = {
        {&STRING_METHODS, "charAt", 0, nullptr},      {&STRING_METHODS, "charAt", 2, "2830"},
        {&STRING_METHODS, "concat", 0, "2825"},       {&STRING_METHODS, "concat", 9, nullptr},
        {&STRING_METHODS, "localeCompare", 3, nullptr}, {&STRING_METHODS, "localeCompare", 4, "2830"},
        {&STRING_METHODS, "replace", 3, "2825"},      {&STRING_METHODS, "trim", 1, "2825"},
        {&STRING_METHODS, "split", 0, nullptr},       {&STRING_METHODS, "repeat", 1, nullptr},
        {&MATH_METHODS, "random", 0, nullptr},        {&MATH_METHODS, "max", 0, "2120"},
        {&MATH_METHODS, "min", 30, nullptr},          {&MATH_METHODS, "pow", 3, "2120"},
        {&NUMBER_METHODS, "parseInt", 3, "2135"},     {&NUMBER_METHODS, "parseInt", 0, "2130"},
        {&NUMBER_METHODS, "isInteger", 2, "2130"},    {&STRING_STATICS, "fromCharCode", 40, nullptr},
        {&STRING_STATICS, "fromCodePoint", 0, "2097"}, {&OBJECT_STATICS, "keys", 2, "2105"},
    };
    for (const Call& call : calls) {
        if (!call.code) {
            EXPECT_GE(check_method_call(*call.table, call.name, call.argc), 0) << call.name << " " << call.argc;
            continue;
        }
        // A rejected call leaves by a jump instead of returning, so the code and message are read
        // from the value the jump carries.
        ScriptJump jump = expect_jump([&] { check_method_call(*call.table, call.name, call.argc); });
        ErrorFields fields = error_fields(jump.value);
        EXPECT_EQ(std::string(fields.code, fields.code_length), call.code) << call.name << " " << call.argc;
        EXPECT_NE(raised_message(jump).find("引数の個数不正"), std::string::npos);
    }
}

}  // namespace
