// Storage areas: size-class choice, first-fit pages, reuse order and the overflow errors.
#include <cstring>

#include "tests/unit/engine_fixture.h"

namespace {

using StorageAreas = EngineTest;

StorageHandle alloc(int32_t n, uint8_t** at = nullptr)
{
    uint8_t* address;
    StorageHandle h = alloc_storage(n, &address);
    if (at)
        *at = address;
    return h;
}

TEST_F(StorageAreas, RunPhaseSizeClassBoundaries)
{
    enter_run_phase();
    const struct {
        int32_t size;
        int expected_class;
    } cases[] = {{0, 1}, {31, 1}, {32, 2}, {127, 4}, {128, 5}, {447, 8}, {1535, 13}, {2047, 14}, {2048, 15}};
    for (auto c : cases) {
        uint8_t* address;
        StorageHandle h = alloc(c.size, &address);
        EXPECT_EQ(storage_class(h), c.expected_class) << "size " << c.size;
        EXPECT_EQ(storage_ptr(h), address);
    }
}

TEST_F(StorageAreas, LoadPhaseFirstFitAndMultiPageRequests)
{
    StorageHandle a = alloc(0);
    StorageHandle b = alloc(7);  // 2 words
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 1u);
    StorageHandle big = alloc(4096);  // 1025 words: a new page filled and one word of the next
    EXPECT_EQ(big, 1u << 10);
    EXPECT_EQ(free_pages.used[1], 1024);
    EXPECT_EQ(free_pages.used[2], 1);
    EXPECT_EQ(free_pages.last_page, 2);
    StorageHandle c = alloc(10);  // first fit: page 0 still has room
    EXPECT_EQ(c, 3u);
    uint8_t* address;
    StorageHandle d = alloc(4 * 1017, &address);  // 1018 words fill page 0 exactly
    EXPECT_EQ(d, 6u);
    StorageHandle e = alloc(8);  // page 0 full now: page 2 takes it after its one word
    EXPECT_EQ(e, 2u << 10 | 1u);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(address[i], 0);
}

TEST_F(StorageAreas, LoadPhaseIgnoresFrees)
{
    StorageHandle a = alloc(40);
    free_storage(a);
    EXPECT_NE(alloc(40), a);
}

TEST_F(StorageAreas, FreedSlotIsReusedBeforeBumpHighestBlockFirst)
{
    enter_run_phase();
    StorageHandle slots[600];
    for (auto& s : slots)
        s = alloc(20);  // class 1: 256 slots a block, so blocks 0-2
    free_storage(slots[3]);     // block 0
    free_storage(slots[10]);    // block 0
    free_storage(slots[300]);   // block 1
    uint8_t* address;
    EXPECT_EQ(alloc(20, &address), slots[300]);
    EXPECT_EQ(std::memcmp(address, FREE_SLOT_MARKER, 9), 0);  // content is not cleared
    EXPECT_EQ(alloc(20), slots[10]);
    EXPECT_EQ(alloc(20), slots[3]);
    StorageHandle next = alloc(20);
    EXPECT_EQ(next, 1u << 20 | 2u << 8 | (600 - 512));
}

TEST_F(StorageAreas, LiveSlotStartingWithMarkerIsNotHandedOutAgain)
{
    enter_run_phase();
    StorageHandle a = alloc(20);
    uint8_t* live;
    StorageHandle b = alloc(20, &live);
    std::memcpy(live, FREE_SLOT_MARKER, 9);  // request bytes that look like the marker
    StorageHandle c = alloc(20);
    free_storage(a);
    free_storage(c);
    EXPECT_EQ(alloc(20), c);
    EXPECT_EQ(alloc(20), a);  // the scan down from c must pass over the live b
    EXPECT_NE(alloc(20), b);
}

TEST_F(StorageAreas, FreeingTwiceDoesNotHandTheSlotOutTwice)
{
    enter_run_phase();
    StorageHandle a = alloc(20);
    alloc(20);
    free_storage(a);
    free_storage(a);
    EXPECT_EQ(alloc(20), a);
    EXPECT_NE(alloc(20), a);
}

TEST_F(StorageAreas, Area15IndicesAreReused)
{
    enter_run_phase();
    StorageHandle a = alloc(5000);
    StorageHandle b = alloc(3000);
    StorageHandle c = alloc(2048);
    EXPECT_EQ(a, 0xF00000u);
    EXPECT_EQ(c, 0xF00002u);
    free_storage(b);
    free_storage(a);
    EXPECT_EQ(alloc(4000), b);  // the highest freed index first
    EXPECT_EQ(alloc(4000), a);
    EXPECT_EQ(alloc(4000), 0xF00003u);
}

TEST_F(StorageAreas, Class0HandleFreeInRunPhaseChangesNothing)
{
    StorageHandle a = alloc(16);
    enter_run_phase();
    free_storage(a);
    reclaim_mode = 0;
    EXPECT_NE(alloc(16), a);
}

TEST_F(StorageAreas, SizeClassOverflowRaises1435)
{
    enter_run_phase();
    // Class 14 has 8 slots a block: 4096 blocks hold 32768 slots.
    for (int i = 0; i < 4096 * 8; i++)
        alloc(1600);
    ScriptJump jump = expect_jump([] { alloc(1600); });
    EXPECT_EQ(jump.target, 0);
    EXPECT_NE(raised_message(jump).find("1435"), std::string::npos);
    EXPECT_NE(raised_message(jump).find("buffer Overflow(area 14)"), std::string::npos);
}

TEST_F(StorageAreas, AreaFreeOverflowRaises1435)
{
    for (int i = 0; i < 1024; i++)
        alloc(3900);  // one page each, with room left for the error value
    ScriptJump jump = expect_jump([] { alloc(3900); });
    EXPECT_NE(raised_message(jump).find("Buffer Overflow(Area Free)"), std::string::npos);
    EXPECT_EQ(free_pages.last_page, 1023);
}

TEST_F(StorageAreas, ReservedNullHandle)
{
    reserve_null_storage_handle();
    EXPECT_NE(alloc(0), 0u);
}

}  // namespace
