// Value cells: handle layout, reference counts, freeing by kind and reuse order.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/values/cell_layouts.h"
#include "engine/values/opcodes.h"
#include "tests/unit/engine_fixture.h"
#include "tests/unit/value_builders.h"

namespace {

using ValueCells = EngineTest;

// Makes values, releases them and then reads the cells directly, so the checks rest on the memory
// left behind as well as on the returned handles. A handle carries the type in its top byte and
// the block and slot in its low 20 bits, which is why several tests mask with 0xFFFFF. Byte 0 of a
// cell holds the type and count while in use and a marker once freed; is_free reads that byte, so
// its answer holds until the cell is handed out again. Tests of reuse order call enter_run_phase
// before making the cells they expect back.
bool is_free(ValueHandle h) { return cell_ptr(h)[0] == FREE_CELL_BYTE; }

TEST_F(ValueCells, FirstCellsAndBlockGrowth)
{
    ValueHandle first = make_integer(7);
    EXPECT_EQ(first, 0x02000000u);
    EXPECT_EQ(integer_value(first), 7);
    ValueHandle last = first;
    // With the first cell this makes 256, which fills slots 0 to 255 of block 0, so the last
    // handle ends in 0x00FF.
    for (int i = 1; i < 256; i++)
        last = make_integer(i);
    EXPECT_EQ(last, 0x020000FFu);
    EXPECT_EQ(make_double(0.5), 0x08000100u);  // the 257th cell opens block 1
}

TEST_F(ValueCells, ConstantsAndNamesAreNeverCounted)
{
    for (ValueHandle h : {VALUE_UNDEFINED, VALUE_TRUE, VALUE_FALSE, VALUE_NULL, VALUE_NAN, 60u, make_index_key(5)}) {
        EXPECT_EQ(add_ref(h), h);
        release_value(h);
        free_if_unreferenced(h);
        // For a value without a count the type comes back in place of a count.
        EXPECT_EQ(add_ref_get_count(h), value_type(h));
    }
}

TEST_F(ValueCells, CountSaturatesAtPermanent)
{
    ValueHandle v = make_integer(1);
    for (int i = 0; i < 14; i++)
        add_ref(v);
    EXPECT_EQ(ref_count(v), 14);
    // The fifteenth reference reaches the permanent mark, and from then on releases no longer
    // lower the count.
    add_ref(v);
    EXPECT_EQ(ref_count(v), REF_PERMANENT);
    for (int i = 0; i < 20; i++)
        release_value(v);
    EXPECT_EQ(ref_count(v), REF_PERMANENT);
    EXPECT_FALSE(is_free(v));
}

TEST_F(ValueCells, TemporariesAndHeldValues)
{
    ValueHandle temp = make_integer(1);
    release_value(temp);  // a temporary is freed at once
    EXPECT_TRUE(is_free(temp));
    ValueHandle held = add_ref(make_integer(2));
    free_if_unreferenced(held);
    EXPECT_FALSE(is_free(held));
    drop_ref_keep(held);
    EXPECT_EQ(ref_count(held), 0);
    EXPECT_FALSE(is_free(held));
    EXPECT_EQ(add_ref_get_count(held), 0);
    // The result is the count before the add, in steps of 16 because it sits in the upper four
    // bits of its byte: the first call found 0, this one finds 1 and returns 16.
    EXPECT_EQ(add_ref_get_count(held), 16);
}

TEST_F(ValueCells, FreeingAnArrayReleasesEachElementOnce)
{
    ValueHandle shared = add_ref(make_string("abc", 3));
    ValueHandle own = make_integer(3);
    // The array adds its own reference to each counted element: shared goes from 1 to 2, own from
    // 0 to 1. Releasing the array therefore frees own but leaves shared to its outside holder.
    ValueHandle array = array_of({shared, own, VALUE_TRUE});
    EXPECT_EQ(ref_count(shared), 2);
    release_value(array);
    EXPECT_TRUE(is_free(array));
    EXPECT_TRUE(is_free(own));
    EXPECT_EQ(ref_count(shared), 1);
    EXPECT_STREQ(string_text(shared), "abc");
}

// 200000 levels of arrays, keyed arrays and objects in turn, each also holding an Integer:
// freeing the outermost frees every level without recursion, and a value held from outside
// survives with one reference less.
TEST_F(ValueCells, DeeplyNestedContainersAreFreedWithoutRecursion)
{
    enter_run_phase();
    ValueHandle shared = add_ref(make_string("kept", 4));
    ValueHandle inner = shared;
    std::vector<ValueHandle> made;
    for (int i = 0; i < 200000; i++) {
        ValueHandle leaf = make_integer(i);
        // The nested container comes first in arrays and objects but second in keyed arrays, so
        // freeing has to carry on both after and before the leaf is released.
        if (i % 3 == 0)
            inner = array_of({inner, leaf});
        else if (i % 3 == 1)
            inner = keyed_of({{make_index_key(0), leaf}, {make_index_key(1), inner}});
        else
            inner = object_of({{60, inner}, {61, leaf}});
        // The vector stores bare handles without adding references, so it does not keep any level
        // alive.
        made.push_back(leaf);
        made.push_back(inner);
    }
    release_value(inner);
    // Checked before any new cell is made, since a reused cell would no longer look free. ASSERT
    // stops at the first failure instead of reporting up to 400000 of them.
    for (ValueHandle h : made)
        ASSERT_TRUE(is_free(h));
    EXPECT_EQ(ref_count(shared), 1);
    EXPECT_STREQ(string_text(shared), "kept");
}

// A container held twice inside the value being freed is freed once, at its last
// reference; the freed cells come back highest first, as after any release.
TEST_F(ValueCells, SharedInnerContainerIsFreedAtItsLastReference)
{
    enter_run_phase();
    ValueHandle one = make_integer(1);
    ValueHandle inner = array_of({one});
    ValueHandle two = make_integer(2);
    ValueHandle outer = array_of({inner, two, inner});
    EXPECT_EQ(ref_count(inner), 2);
    std::vector<ValueHandle> cells = {one, inner, two, outer};
    release_value(outer);
    for (ValueHandle h : cells)
        EXPECT_TRUE(is_free(h));
    // Sorts by block and slot alone; with the type byte included, the arrays and integers would be
    // ordered by kind instead of by position.
    std::sort(cells.begin(), cells.end(), [](ValueHandle a, ValueHandle b) { return (a & 0xFFFFF) > (b & 0xFFFFF); });
    for (ValueHandle h : cells)
        EXPECT_EQ(make_integer(0) & 0xFFFFF, h & 0xFFFFF);
}

TEST_F(ValueCells, BlockOperationsKeepPositionOrCount)
{
    std::vector<ValueHandle> statements;
    for (int i = 0; i < 300; i++)
        statements.push_back(make_integer(i));
    ValueHandle small = make_operation(OP_BLOCK, 254, statements.data(), 0x00050003);
    EXPECT_EQ(operation_count_byte(small), 254);
    EXPECT_EQ(operation_position_word(small), 0x00050003u);
    // 300 does not fit the count byte, so the byte reads 255 and the real number comes from
    // operation_statement_count.
    ValueHandle large = make_operation(OP_BLOCK, 300, statements.data(), 0x00050003);
    EXPECT_EQ(operation_count_byte(large), 255);
    EXPECT_EQ(operation_statement_count(large), 300);
    release_value(small);
    // Statement 0 is held by both blocks, so releasing the small one takes it from 2 to 1.
    EXPECT_EQ(ref_count(statements[0]), 1);
    release_value(large);
    // Statements 255 to 299 prove that freeing uses the full count and not the 255 in the count
    // byte.
    for (ValueHandle s : statements)
        EXPECT_TRUE(is_free(s));
}

TEST_F(ValueCells, OperationModuleByteAndStopPoints)
{
    // With this flag set the module byte is plain 3; without it, or with compile_mark set, bit
    // 0x80 is added and gives 0x83.
    stop_point_flags[(OP_POSTFIX_INCREMENT + 28) & 0x7F] = 1;
    loading_module = 3;
    ValueHandle operand = make_integer(1);
    ValueHandle stop = make_operation(OP_POSTFIX_INCREMENT, 1, &operand, 7);
    EXPECT_EQ(operation_module_byte(stop), 3);
    ValueHandle no_stop = make_operation(OP_POSTFIX_DECREMENT, 0, nullptr, 7);
    EXPECT_EQ(operation_module_byte(no_stop), 0x83);
    compile_mark = 0x80;
    EXPECT_EQ(cell_ptr(make_operation(OP_POSTFIX_INCREMENT, 0, nullptr, 7))[1], 0x83);
    // These are globals, so they go back to zero before the test ends.
    compile_mark = 0;
    loading_module = 0;
    stop_point_flags[(OP_POSTFIX_INCREMENT + 28) & 0x7F] = 0;
    EXPECT_EQ(operation_first(stop), operand);
    EXPECT_EQ(ref_count(operand), 1);
}

TEST_F(ValueCells, RunPhaseReusesHighestFreedCellFirst)
{
    std::vector<ValueHandle> cells;
    for (int i = 0; i < 600; i++)
        cells.push_back(make_integer(i));
    enter_run_phase();
    release_value(cells[5]);
    release_value(cells[40]);
    release_value(cells[300]);
    EXPECT_EQ(make_integer(0), cells[300]);
    EXPECT_EQ(make_integer(0), cells[40]);
    EXPECT_EQ(make_integer(0), cells[5]);
    // With the freed cells used up, a new slot follows: 600 cells fill blocks 0 and 1 (512 cells)
    // and 88 slots of block 2, so the next is block 2, slot 88.
    EXPECT_EQ(make_integer(0) & 0xFFFF, static_cast<uint32_t>(600 - 512) | 2u << 8);
}

// Each way a number's cell is handed out (the only counted cell, the short scan, the block's
// bitmap, a lower block, a new slot) gives the next cell of the reuse order, holding exactly
// the number, a count of 0 and zero in every byte the number does not fill.
TEST_F(ValueCells, NumbersMadeOnEveryReusePathAreClean)
{
    for (bool doubles : {false, true}) {
        SCOPED_TRACE(doubles);
        // Starts the second pass from the same empty state, so that the same indexes again mean
        // the same slots.
        reset_cell_blocks();
        reclaim_mode = 0;
        std::vector<ValueHandle> cells;
        for (int i = 0; i < 600; i++)
            cells.push_back(make_double(-1.0 / (i + 3)));  // bytes 8-15 left other than zero
        enter_run_phase();
        std::vector<ValueHandle> expected;
        for (size_t i : {3u, 356u, 446u, 456u}) {
            release_value(cells[i]);
            // Inserting at the front turns the rising release order into the expected falling one:
            // 456, 446, 356, 3, followed by the new slots 600 and 601.
            expected.insert(expected.begin(), cells[i] & 0xFFFFF);
        }
        expected.push_back((600 - 512) | 2u << 8);
        expected.push_back((601 - 512) | 2u << 8);
        const int32_t integers[] = {INT32_MIN, -1, 0, INT32_MAX, 7, -8};
        const double numbers[] = {-0.0, std::numeric_limits<double>::quiet_NaN(), 1e308, -5e-324, 0.5, 3.0};
        for (size_t k = 0; k < expected.size(); k++) {
            ValueHandle h = doubles ? make_double(numbers[k]) : make_integer(integers[k]);
            EXPECT_EQ(h, expected[k] | static_cast<uint32_t>(doubles ? TYPE_DOUBLE : TYPE_INTEGER) << 24) << k;
            uint8_t bytes[16];
            std::memcpy(bytes, cell_ptr(h), 16);
            EXPECT_EQ(bytes[0], doubles ? TYPE_DOUBLE : TYPE_INTEGER);
            int from = doubles ? DOUBLE_VALUE_AT : INTEGER_VALUE_AT;
            int to = doubles ? 16 : INTEGER_VALUE_AT + 4;
            if (doubles) {
                // Compares bytes because == would reject NaN and would accept 0.0 for -0.0.
                EXPECT_EQ(std::memcmp(bytes + from, &numbers[k], 8), 0) << k;
            } else {
                EXPECT_EQ(integer_value(h), integers[k]);
            }
            for (int i = 1; i < 16; i++) {
                if (i < from || i >= to) {
                    EXPECT_EQ(bytes[i], 0) << k << " byte " << i;
                }
            }
        }
    }
}

TEST_F(ValueCells, LoadPhaseFreedCellWaitsForRunPhase)
{
    ValueHandle a = make_integer(1);
    release_value(a);
    // A cell freed while loading is passed over until enter_run_phase, after which the same handle
    // returns.
    EXPECT_NE(make_integer(2), a);
    enter_run_phase();
    EXPECT_EQ(make_integer(3), a);
}

TEST_F(ValueCells, MakeObjectCopiesPairsAndRefusesSixteenBitOverflow)
{
    ValueHandle v = make_integer(9);
    uint32_t records[] = {60, v, 61, VALUE_TRUE};
    ValueHandle object = make_object(records, 2);
    uint8_t* cell = cell_ptr(object);
    EXPECT_EQ(object_count(cell), 2);
    // Room is the pair count plus 10, here 12. With 65526 pairs it would be 65536, one more than
    // 16 bits hold, and the refusal comes before the null records are read.
    EXPECT_EQ(object_capacity(cell), 12);
    EXPECT_EQ(pair_key(storage_ptr(object_pairs(cell)), 1), 61u);
    EXPECT_EQ(ref_count(v), 1);
    ScriptJump jump = expect_jump([] { make_object(nullptr, 65526); });
    EXPECT_NE(raised_message(jump).find("EVAL ERROR 1400"), std::string::npos);
}

TEST_F(ValueCells, GetSelf16FindsTheHandle)
{
    // Takes the first slot, so that the string's handle has a slot number other than 0 to be
    // found.
    make_integer(0);
    ValueHandle s = make_string("x", 1);
    EXPECT_EQ(get_self_16(cell_ptr(s)), s);
    uint8_t elsewhere[16] = {};
    ScriptJump jump = expect_jump([&] { get_self_16(elsewhere); });
    EXPECT_NE(raised_message(jump).find("2495"), std::string::npos);
}

TEST_F(ValueCells, BlockNumberBeyond4095IsRefused)
{
    // The handle has 12 bits for the block, so 4095 is the largest; 4096 would spill into the bits
    // above the 0xFFFFF mask.
    cell_blocks.first_new = 4096;  // as a compiled image could ask
    ScriptJump jump = expect_jump([] { make_integer(1); });
    cell_blocks.first_new = 0;
    EXPECT_EQ(jump.target, 0);
}

}  // namespace
