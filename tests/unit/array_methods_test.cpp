// The Array method table's columns, the references that pop and shift hand out, the
// one-level copies of shallow_copy_value and the cells a grown or spliced array leaves live.
#include <string>
#include <vector>

#include "builtins/array_methods.h"
#include "builtins/shallow_copy.h"
#include "engine/values/cell_layouts.h"
#include "tests/unit/engine_fixture.h"
#include "tests/unit/value_builders.h"

namespace {

using ArrayMethods = EngineTest;

// Counts the cells in use by looking at the start of each 16-wide slot for the free mark. Blocks
// before the current one are taken as handed out in full, 256 slots each; in the current one only
// the slots below next_slot have been used. Tests compare the count before and after their work,
// so a cell that was never freed shows up as a difference.
int32_t live_cells()
{
    int32_t live = 0;
    for (int32_t b = 0; b <= cell_blocks.current; b++) {
        int32_t slots = b == cell_blocks.current ? cell_blocks.next_slot : 256;
        for (int32_t s = 0; s < slots; s++)
            live += cell_blocks.blocks[b][16 * s] != FREE_CELL_BYTE;
    }
    return live;
}

// Calls a method through its table, with the column and argument count going through
// check_method_call first. The MethodCall only points into args, which lives until this function
// returns. The result is passed on as the handler gave it, so the caller must free it or take a
// reference.
ValueHandle call_method(const BuiltinMethodTable& table, const char* name, ValueHandle receiver,
                        std::vector<ValueHandle> args)
{
    int32_t column = check_method_call(table, name, static_cast<int32_t>(args.size()));
    MethodCall call{receiver, cell_ptr(receiver), args.data(), static_cast<int32_t>(args.size()), 0};
    return table.handlers[column](call);
}

TEST_F(ArrayMethods, NamesSelectTheColumnTheyStartIn)
{
    // A name is searched as plain text in the joined column names, so a fragment matches too, and
    // the column is the one where the first match starts. "ce " also ends splice in column 16 but
    // gives 8, and "Of" gives 3 although lastIndexOf in column 4 contains it. Case counts: "Sort"
    // is not found.
    const std::pair<const char*, int32_t> cases[] = {
        {"concat", 0}, {"at", 0}, {"ey", 1}, {"Of", 3}, {"lastIndexOf", 4}, {"sort", 15},
        {"splice", 16}, {"ce ", 8}, {"map", -1}, {"Sort", -1},
    };
    for (const auto& [name, column] : cases)
        EXPECT_EQ(find_method_column(ARRAY_METHODS, name), column) << name;
}

TEST_F(ArrayMethods, KeyedArraysLackExactlyTheDenseOnlyMethods)
{
    std::string missing;
    for (int32_t i = 0; i < KEYED_ARRAY_METHODS.method_count; i++) {
        EXPECT_NE(ARRAY_METHODS.handlers[i], nullptr);
        // A method that a table lacks is a null handler in its column. The names are 12 characters
        // wide, padded with blanks and not terminated, so the length has to be passed.
        if (!KEYED_ARRAY_METHODS.handlers[i])
            missing += std::string(ARRAY_METHODS.names + 12 * i, 12) + "|";
    }
    EXPECT_EQ(missing, "reverse     |slice       |copyWithin  |fill        |includes    |sort        |splice      |");
}

// A removed element that nothing else holds leaves as a temporary, not with a reference
// nobody owns.
TEST_F(ArrayMethods, PopAndShiftGiveUpTheArraysReference)
{
    enter_run_phase();
    int32_t before = live_cells();
    ValueHandle array = add_ref(array_of({make_string("a", 1), make_string("b", 1), make_string("c", 1)}));
    // The test's own reference keeps this element alive after pop, so its count can still be read:
    // push adds the array's reference, pop has to take it away again.
    ValueHandle kept = add_ref(make_string("k", 1));
    ValueHandle count = call_method(ARRAY_METHODS, "push", array, {kept});
    ASSERT_EQ(integer_value(count), 4);
    free_if_unreferenced(count);
    ValueHandle last = call_method(ARRAY_METHODS, "pop", array, {});
    EXPECT_EQ(last, kept);
    EXPECT_EQ(ref_count(kept), 1);  // the test's own
    ValueHandle first = call_method(ARRAY_METHODS, "shift", array, {});
    // No one but the array held "a", so its count drops to 0 while the cell stays alive; the test
    // has to free it, or the final count of live cells would be one too high.
    EXPECT_EQ(ref_count(first), 0);
    free_if_unreferenced(first);
    release_value(kept);
    release_value(array);
    EXPECT_EQ(live_cells(), before);
}

TEST_F(ArrayMethods, ShallowCopiesShareTheElements)
{
    enter_run_phase();
    ValueHandle inner = add_ref(array_of({make_integer(1)}));
    // array_of takes a reference to inner but leaves the array itself with none, which is why the
    // array ends with free_if_unreferenced while the copy, returned with one reference, ends with
    // release_value.
    ValueHandle array = array_of({inner, make_string("s", 1)});
    ValueHandle copy = shallow_copy_value(array);
    EXPECT_NE(copy, array);
    EXPECT_EQ(ref_count(copy), 1);
    EXPECT_EQ(array_count(copy), 2);
    EXPECT_EQ(array_capacity(copy), array_capacity(array));
    EXPECT_EQ(load_u32(storage_ptr(array_items(copy))), inner);
    EXPECT_EQ(ref_count(inner), 3);  // the test, the array and the copy

    ValueHandle object = object_of({{ID_MATH, inner}});
    set_object_class_name(object, ID_THIS);
    ValueHandle object_copy = shallow_copy_value(object);
    EXPECT_EQ(object_class_name(object_copy), static_cast<uint32_t>(ID_THIS));
    EXPECT_EQ(object_capacity(object_copy), object_capacity(object));
    // The object and its copy each add one reference to the three counted above.
    EXPECT_EQ(ref_count(inner), 5);

    // An Integer is not duplicated: the same handle comes back with one reference added. The
    // caller thus owes one release_value whether or not a new cell was made.
    ValueHandle number = make_integer(7);
    EXPECT_EQ(shallow_copy_value(number), number);
    EXPECT_EQ(ref_count(number), 1);
    release_value(number);
    release_value(copy);
    release_value(object_copy);
    free_if_unreferenced(object);
    free_if_unreferenced(array);
    EXPECT_EQ(ref_count(inner), 1);
    release_value(inner);
}

// Growing past the capacity (unshift, splice) and removing (splice) keep every element's
// reference exactly once: freeing everything leaves no cell behind.
TEST_F(ArrayMethods, GrownAndSplicedArraysLeaveNoCellBehind)
{
    enter_run_phase();
    int32_t before = live_cells();
    ValueHandle array = add_ref(array_of({make_integer(1), make_integer(2)}));
    std::vector<ValueHandle> items;
    for (int32_t i = 0; i < 12; i++)
        items.push_back(make_integer(10 + i));
    free_if_unreferenced(call_method(ARRAY_METHODS, "unshift", array, items));
    EXPECT_EQ(array_count(array), 14);
    // Growth sets the capacity to the new count plus 10: 2 + 12 = 14 elements, so 24.
    EXPECT_EQ(array_capacity(array), 24);
    // Start at index 1, remove 3, insert 20: 14 - 3 + 20 = 31 elements, and the growth rule gives
    // a capacity of 41.
    std::vector<ValueHandle> splice_args = {make_integer(1), make_integer(3)};
    for (int32_t i = 0; i < 20; i++)
        splice_args.push_back(make_integer(100 + i));
    ValueHandle removed = call_method(ARRAY_METHODS, "splice", array, splice_args);
    // Frees just the start and the delete count, which are still temporaries; the 20 inserted
    // values are held by the array by now and stay.
    for (ValueHandle arg : splice_args)
        free_if_unreferenced(arg);
    EXPECT_EQ(array_count(removed), 3);
    EXPECT_EQ(array_count(array), 31);
    EXPECT_EQ(array_capacity(array), 41);
    free_if_unreferenced(removed);
    release_value(array);
    EXPECT_EQ(live_cells(), before);
}

}  // namespace

// Pushing one element at a time keeps the recorded capacity at count + 10 from each growth
// on, while the storage behind it moves only every so often.
TEST_F(ArrayMethods, PushedArraysKeepTheCapacityRuleAndMoveRarely)
{
    enter_run_phase();
    ValueHandle array = add_ref(array_of({}));
    int32_t moves = 0;
    int32_t capacity = array_capacity(array);
    StorageHandle storage = array_items(array);
    for (int32_t i = 0; i < 20000; i++) {
        ValueHandle value = make_integer(i);
        free_if_unreferenced(call_method(ARRAY_METHODS, "push", array, {value}));
        int32_t count = array_count(array);
        int32_t now = array_capacity(array);
        ASSERT_EQ(count, i + 1);
        // Either the capacity is unchanged, or this push went past it and the new one is count +
        // 10. The recorded capacity therefore grows only once in 11 pushes.
        ASSERT_TRUE(now == capacity || (count > capacity && now == count + 10)) << count << " " << now;
        capacity = now;
        moves += array_items(array) != storage;
        storage = array_items(array);
    }
    // The recorded capacity grows about 1,800 times in 20,000 pushes, so fewer than 40 moves means
    // the storage is given far more room than the recorded capacity tells.
    EXPECT_LT(moves, 40);
    // Handles take 4 bytes each, so the last element lies at offset 4 * 19999; reading it shows
    // that the contents survived the moves.
    EXPECT_EQ(integer_value(load_u32(storage_ptr(storage) + 4 * 19999)), 19999);
    release_value(array);
}
