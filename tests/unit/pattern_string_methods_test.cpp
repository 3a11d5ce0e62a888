// The String methods over regular expressions, called as the dispatcher calls them: every
// result is a temporary whose elements are held once, a method that finds nothing hands back
// the receiver itself, and a pattern compiled from a String argument goes away with the call.
#include <string>

#include "builtins/regexp/pattern_string_methods.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/value_text.h"
#include "regexp_helpers.h"
#include "script_fixture.h"

namespace {

class PatternStringMethodsTest : public ScriptTest {
protected:
    ValueHandle call(MethodHandler handler, ValueHandle receiver, std::initializer_list<ValueHandle> args)
    {
        // The argument pointer borrows the initializer list's array, which lives until the
        // caller's full expression ends. That covers the handler's run, but a handler must not
        // keep the pointer.
        MethodCall c{receiver, nullptr, args.begin(), static_cast<int32_t>(args.size()), 0};
        return handler(c);
    }
};

int32_t element_count(ValueHandle array) { return load_i32(cell_ptr(array) + 8); }
// Reads the storage handle at byte 4 of the cell and then the 4-byte element handle at index i.
// There is no bounds check, so the tests assert the element count first.
ValueHandle element(ValueHandle array, int32_t i) { return load_u32(storage_ptr(load_u32(cell_ptr(array) + 4)) + 4 * i); }
std::string text_of(ValueHandle string) { return std::string(string_text(string), string_length(string)); }

TEST_F(PatternStringMethodsTest, ResultsAreTemporariesHoldingEachElementOnce)
{
    enter_run_phase();
    // The holds on receiver and pattern keep them from being temporaries, so they outlast the
    // calls, and both exist before the live cells are counted.
    ValueHandle receiver = add_ref(make_string("a1b22", 5));
    ValueHandle pattern = add_ref(compile_text("[a-z](\\d+)", OPTION_GLOBAL));
    int32_t before = live_cells();

    ValueHandle all = call(string_str_match_all, receiver, {pattern});
    EXPECT_EQ(ref_count(all), 0);
    ASSERT_EQ(element_count(all), 2);
    for (int32_t i = 0; i < 2; i++) {
        ValueHandle entry = element(all, i);
        EXPECT_EQ(ref_count(entry), 1);
        ASSERT_EQ(element_count(entry), 2);
        EXPECT_EQ(ref_count(element(entry, 0)), 1);
        EXPECT_EQ(ref_count(element(entry, 1)), 1);
    }
    // The matches are a1 and b22, and each entry holds the whole match followed by its group, so
    // group 1 of the second entry is 22.
    EXPECT_EQ(text_of(element(element(all, 1), 1)), "22");
    free_if_unreferenced(all);

    ValueHandle matches = call(string_str_match, receiver, {pattern});
    EXPECT_EQ(ref_count(matches), 0);
    ASSERT_EQ(element_count(matches), 2);
    EXPECT_EQ(ref_count(element(matches, 0)), 1);
    free_if_unreferenced(matches);

    ValueHandle number = call(string_search, receiver, {pattern});
    EXPECT_EQ(integer_value(number), 0);
    free_if_unreferenced(number);
    // Freeing each unreferenced result must also have released its nested entries and their
    // strings; one extra hold on an element would leave a cell behind.
    EXPECT_EQ(live_cells(), before);
    EXPECT_EQ(ref_count(receiver), 1);
}

TEST_F(PatternStringMethodsTest, MatchWithoutGlobalHoldsTheReceiverOnce)
{
    ValueHandle receiver = add_ref(make_string("xAb", 3));
    ValueHandle pattern = add_ref(compile_text("(a)b", OPTION_IGNORE_CASE));
    ValueHandle result = call(string_str_match, receiver, {pattern});
    EXPECT_EQ(ref_count(result), 0);
    // One hold is the test's own and the other belongs to the result, which gives it back when it
    // is freed.
    EXPECT_EQ(ref_count(receiver), 2);
    free_if_unreferenced(result);
    EXPECT_EQ(ref_count(receiver), 1);
}

TEST_F(PatternStringMethodsTest, NothingFoundGivesTheReceiverItself)
{
    ValueHandle receiver = add_ref(make_string("baa", 3));
    // In baa this pattern matches the empty text at position 0, ahead of the b. Both replace
    // functions treat that as nothing found and insert no x.
    ValueHandle empty_match = add_ref(compile_text("a*", OPTION_GLOBAL));
    ValueHandle x = add_ref(make_string("x", 1));
    MethodCall replace_all{receiver, nullptr, nullptr, 0, 0};
    ValueHandle args[] = {empty_match, x};
    replace_all.args = args;
    replace_all.argc = 2;
    EXPECT_EQ(replace_regexp_matches(replace_all, empty_match, "x", 1), receiver);
    EXPECT_EQ(replace_regexp_match(replace_all, empty_match, "x", 1), receiver);
    // The receiver comes back without an added hold, so a caller must not release it as if it had
    // gained one.
    EXPECT_EQ(ref_count(receiver), 1);
}

TEST_F(PatternStringMethodsTest, PatternsCompiledFromStringsAreFreedWithTheCall)
{
    enter_run_phase();
    ValueHandle receiver = add_ref(make_string("xaxbx", 5));
    ValueHandle text = add_ref(make_string("(a|b)x", 6));
    // One call runs before the baseline, so anything set up once and kept is not mistaken for a
    // leak.
    ValueHandle first = call(string_str_match_all, receiver, {text});
    free_if_unreferenced(first);
    int32_t cells = live_cells();
    int32_t storage = storage_in_use();
    // Makes 150 calls that are each given the pattern as text, so even one cell or storage record
    // lost per call would show clearly.
    for (int i = 0; i < 50; i++) {
        free_if_unreferenced(call(string_str_match_all, receiver, {text}));
        free_if_unreferenced(call(string_search, receiver, {text}));
        free_if_unreferenced(call(string_str_match, receiver, {text}));
    }
    EXPECT_EQ(live_cells(), cells);
    EXPECT_EQ(storage_in_use(), storage);
}

}  // namespace
