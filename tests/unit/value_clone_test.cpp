// Deep copies: every level new, keys and class kept, errors shared with one reference per
// holder, refusals of kinds that cannot be copied, and nothing left over when a copy stops.
#include <cstring>
#include <string>

#include "engine/values/cell_layouts.h"
#include "engine/values/opcodes.h"
#include "engine/values/value_clone.h"
#include "engine/values/value_text.h"
#include "tests/unit/engine_fixture.h"
#include "tests/unit/value_builders.h"

namespace {

using ValueClone = EngineTest;

// Clones values with clone_value and compares the copy with its source by handle, by raw cell
// bytes and by text. text_of serves for whole nested values, where equal text together with
// different handles shows a deep copy. For copies that raise, live_cells is taken before and
// after, so a half-built copy that was not freed shows as a difference. The error tests look at
// storage instead, because an error value's handle leads to a storage slot and not to a cell.
std::string text_of(ValueHandle value)
{
    TextBuilder buffer;
    int32_t length = 0;
    char* text = value_to_text(value, &length, buffer);
    return std::string(text, length);
}

int32_t live_cells()
{
    int32_t live = 0;
    for (int32_t b = 0; b <= cell_blocks.current; b++) {
        // The current block is counted up to next_slot, since later slots have not been handed
        // out; earlier blocks are full. With current 1 and next_slot 3, 259 slots are looked at.
        int32_t slots = b == cell_blocks.current ? cell_blocks.next_slot : 256;
        for (int32_t s = 0; s < slots; s++)
            live += cell_blocks.blocks[b][16 * s] != FREE_CELL_BYTE;
    }
    return live;
}

bool storage_is_free(StorageHandle handle)
{
    // A freed slot starts with the marker, so this must be asked before the slot is used again.
    return std::memcmp(storage_ptr(handle), FREE_SLOT_MARKER, sizeof FREE_SLOT_MARKER) == 0;
}

std::string raised_code(const ScriptJump& jump)
{
    ErrorFields fields = error_fields(jump.value);
    return std::string(fields.code, fields.code_length);
}

TEST_F(ValueClone, ScalarsAreNewCells)
{
    ValueHandle integer = make_integer(-9);
    ValueHandle copy = clone_value(integer);
    EXPECT_NE(copy, integer);
    EXPECT_EQ(integer_value(copy), -9);
    ValueHandle real = clone_value(make_double(2.5));
    EXPECT_EQ(double_value(real), 2.5);
    EXPECT_EQ(ref_count(real), 0);

    ValueHandle date;
    uint8_t* cell = alloc_cell(TYPE_DATE, &date, 1);
    // Gives bytes 1 to 15 the distinct values 7 to 105, so a byte that is skipped or shifted in
    // the copy shows up.
    for (int i = 1; i < 16; i++)
        cell[i] = static_cast<uint8_t>(i * 7);
    ValueHandle date_copy = clone_value(date);
    EXPECT_NE(date_copy, date);
    // The count shares byte 0 with the type, so equality with the bare type also proves a count of
    // 0.
    EXPECT_EQ(cell_ptr(date_copy)[0], TYPE_DATE);  // a temporary
    EXPECT_EQ(std::memcmp(cell_ptr(date_copy) + 1, cell + 1, 15), 0);
}

TEST_F(ValueClone, StringCopyDropsFlags)
{
    ValueHandle source = make_string("tmpl ${x}", 9);
    set_string_flags(source, STRING_TEMPLATE_FLAG);
    ValueHandle copy = clone_value(source);
    EXPECT_NE(string_text(copy), string_text(source));
    EXPECT_STREQ(string_text(copy), "tmpl ${x}");
    EXPECT_EQ(string_length(copy), 9);
    // Room is worked out from the length, 9 + 8, and not taken over from the source.
    EXPECT_EQ(string_capacity(copy), 9 + 8);
    EXPECT_EQ(string_flags(copy), 0);
}

TEST_F(ValueClone, ContainersAreCopiedAtEveryLevel)
{
    ValueHandle inner = array_of({make_double(2.5), make_string("s", 1)});
    ValueHandle array = array_of({make_integer(1), inner});
    // A value other than zero in byte 1 makes the comparison of the first four bytes prove that it
    // is carried over.
    cell_ptr(array)[1] = 5;
    // Raises the recorded capacity above the two elements in use, so that the copy has spare room
    // to check: 38 items of 4 bytes after the first 8 bytes.
    set_array_capacity(array, 40);
    ValueHandle copy = clone_value(array);
    EXPECT_EQ(ref_count(copy), 0);
    EXPECT_EQ(std::memcmp(cell_ptr(copy), cell_ptr(array), 4), 0);  // type, count 0 and bytes 1-3
    EXPECT_EQ(array_count(copy), 2);
    EXPECT_EQ(array_capacity(copy), 40);
    EXPECT_NE(array_items(copy), array_items(array));
    const uint8_t* items = storage_ptr(array_items(copy));
    EXPECT_EQ(std::memcmp(items + 8, std::string(4 * 38, '\0').data(), 4 * 38), 0);  // the spare room is zeroed
    ValueHandle inner_copy = load_u32(items + 4);
    EXPECT_NE(inner_copy, inner);
    // Nested copies have one reference, from the container that holds them, while the outermost
    // copy starts at 0 like any new value.
    EXPECT_EQ(ref_count(inner_copy), 1);
    EXPECT_EQ(ref_count(load_u32(items)), 1);
    EXPECT_EQ(text_of(copy), "[1,[2.5,\"s\"]]");

    ValueHandle keyed = keyed_of({{make_index_key(3), make_string("x", 1)}, {intern_text("k", 1), inner}});
    ValueHandle keyed_copy = clone_value(keyed);
    EXPECT_EQ(text_of(keyed_copy), "[3:\"x\",k:[2.5,\"s\"]]");
    const uint8_t* pairs = storage_ptr(keyed_pairs(keyed_copy));
    EXPECT_NE(pair_value(pairs, 1), inner);

    ValueHandle object = object_of({{intern_text("a", 1), make_integer(4)}, {intern_text("b", 1), keyed}});
    set_object_class_name(object, ID_DATE);  // made by a constructor
    ValueHandle object_copy = clone_value(object);
    EXPECT_EQ(object_class_name(object_copy), ID_DATE);
    EXPECT_EQ(object_count(object_copy), 2);
    // An object copy gets its count plus 10, here 2 + 10.
    EXPECT_EQ(object_capacity(object_copy), 12);
    EXPECT_EQ(text_of(object_copy), "{a:4,b:[3:\"x\",k:[2.5,\"s\"]]}");
    EXPECT_NE(pair_value(storage_ptr(object_pairs(object_copy)), 1), keyed);
}

TEST_F(ValueClone, ErrorsAreShared)
{
    enter_run_phase();
    ValueHandle error = make_error_record(ERROR_ORIGIN_NUMBER, "1", 1, "m", 1);
    ValueHandle shared = clone_value(error);
    EXPECT_EQ(shared, error);
    // Cloning an error returns the same handle with one reference added for the caller, so the
    // caller has to release it.
    EXPECT_EQ(ref_count(error), 1);
    release_value(error);

    // Inside a container the copy's own reference is the only one added.
    ValueHandle held = make_error_record(ERROR_ORIGIN_NUMBER, "2", 1, "n", 1);
    ValueHandle array = add_ref(array_of({held}));
    EXPECT_EQ(ref_count(held), 1);
    ValueHandle copy = add_ref(clone_value(array));
    EXPECT_EQ(load_u32(storage_ptr(array_items(copy))), held);
    // One reference belongs to the source array and one to the copy. Releasing both containers
    // must bring it to 0 and free the storage.
    EXPECT_EQ(ref_count(held), 2);
    release_value(array);
    release_value(copy);
    EXPECT_TRUE(storage_is_free(held & 0xFFFFFF));
}

TEST_F(ValueClone, KindsThatCannotBeCopiedRaise1420)
{
    ValueHandle function;
    alloc_cell(TYPE_FUNCTION, &function, 0);
    // The last two entries are containers that can be copied themselves; the refusal comes from an
    // element inside them.
    for (ValueHandle value : {VALUE_TRUE, VALUE_NULL, intern_text("name", 4), make_operation(OP_POSTFIX_INCREMENT, 0, nullptr, 0), function,
                              record_value(TYPE_SQL), record_value(TYPE_CONNECTION), make_index_key(1),
                              array_of({make_integer(1), VALUE_NULL}),  // constants inside refuse too
                              object_of({{intern_text("f", 1), function}})}) {
        SCOPED_TRACE(value);
        ScriptJump jump = expect_jump([&] { clone_value(value); });
        EXPECT_EQ(raised_code(jump), "1420");
        EXPECT_NE(raised_message(jump).find("newの引数不正"), std::string::npos);
    }
}

TEST_F(ValueClone, StoppedCopyLeavesNothing)
{
    enter_run_phase();
    // The value that cannot be copied comes last and one level down, so copies of the string, the
    // inner array and the 5 may already exist when the raise happens.
    ValueHandle array = add_ref(array_of({make_string("a", 1), array_of({make_integer(1), make_double(2)}),
                                          keyed_of({{make_index_key(0), make_integer(5)}, {make_index_key(1), VALUE_TRUE}})}));
    int32_t before = live_cells();
    expect_jump([&] { clone_value(array); });
    EXPECT_EQ(live_cells(), before);
}

TEST_F(ValueClone, SelfContainingAndDeepValuesRaise)
{
    enter_run_phase();
    ValueHandle array = add_ref(array_of({make_string("x", 1), VALUE_UNDEFINED}));
    // The container has to exist before it can hold itself, so it is built with a placeholder that
    // is replaced here.
    set_last_element(array, array);
    ValueHandle object = add_ref(object_of({{intern_text("me", 2), VALUE_UNDEFINED}}));
    set_last_element(object, object);
    for (ValueHandle value : {array, object}) {
        int32_t before = live_cells();
        ScriptJump jump = expect_jump([&] { clone_value(value); });
        // A cycle has no end to reach, so it is refused with the same code as nesting beyond the
        // limit.
        EXPECT_EQ(raised_code(jump), "1420");
        EXPECT_EQ(live_cells(), before);
    }
    // 1000 levels is the deepest that copies; one more level raises, and so do 200000, without
    // exhausting the C stack.
    EXPECT_EQ(text_of(clone_value(nested_arrays(1000))), std::string(1000, '[') + std::string(1000, ']'));
    EXPECT_EQ(raised_code(expect_jump([] { clone_value(nested_arrays(1001)); })), "1420");
    ValueHandle far_too_deep = nested_arrays(200000);
    EXPECT_EQ(raised_code(expect_jump([&] { clone_value(far_too_deep); })), "1420");
}

}  // namespace
