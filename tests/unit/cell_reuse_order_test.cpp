// Which cell the allocator hands out next: the real allocator driven through long random
// sequences of makes and frees, compared at every step with the reuse rule written as plain
// scans over the cells' byte 0.
#include <array>
#include <cstdlib>
#include <functional>
#include <random>
#include <unordered_map>
#include <vector>

#include "tests/unit/engine_fixture.h"

namespace {

// The reuse rule: in the run phase the highest free slot of block `hint`, then the next lower
// slot whose byte reads free (a scan of the bytes); when the block's count is spent or its scan
// finds nothing, the highest lower block with a count; else a new slot.
struct ReuseModel {
    std::vector<std::array<bool, 256>> free_byte;  // slot's byte 0 reads FREE_CELL_BYTE
    std::vector<int32_t> freed;
    std::vector<int> highest;
    int32_t current = -1, next_slot = 0, first_new = 0, free_count = 0, hint = -1;

    void clear_block(int32_t b)
    {
        if (b >= static_cast<int32_t>(freed.size())) {
            free_byte.resize(b + 1);
            freed.resize(b + 1);
            highest.resize(b + 1);
        }
        free_byte[b] = {};
        freed[b] = 0;
        highest[b] = 0;
    }
    void make_block(int32_t b)
    {
        clear_block(b);
        current = b;
        next_slot = 1;
    }
    ValueHandle alloc(bool reclaim)
    {
        int32_t block;
        int slot;
        if (reclaim && free_count > 0) {
            block = hint;
            slot = highest[block];
            free_count--;
            freed[block]--;
            bool found = false;
            if (freed[block] > 0) {
                for (int s = slot - 1; s >= 0 && !found; s--)
                    if (free_byte[block][s]) {
                        highest[block] = s;
                        found = true;
                    }
                if (!found)
                    freed[block] = 0;
            }
            if (!found) {
                hint = -1;
                for (int32_t b = block - 1; b >= 0 && free_count > 0 && hint < 0; b--)
                    if (freed[b] > 0)
                        hint = b;
                if (hint < 0)
                    free_count = 0;
            }
        } else if (current < first_new) {
            block = first_new;
            make_block(block);
            slot = 0;
        } else if (next_slot < 256) {
            block = current;
            slot = next_slot++;
        } else {
            block = current + 1;
            make_block(block);
            slot = 0;
        }
        free_byte[block][slot] = false;
        return make_handle(TYPE_INTEGER, static_cast<uint32_t>(block) << 8 | static_cast<uint32_t>(slot));
    }
    void free(ValueHandle h)
    {
        int32_t block = (h >> 8) & 0xFFF;
        int slot = h & 0xFF;
        if (free_byte[block][slot])
            return;
        free_byte[block][slot] = true;
        if (freed[block] == 0 || highest[block] < slot)
            highest[block] = slot;
        freed[block]++;
        if (free_count == 0 || hint < block)
            hint = block;
        free_count++;
    }
};

// Handles to pick from at random: add, remove and pick in constant time.
class HandleSet {
public:
    void add(ValueHandle h)
    {
        if (at_.emplace(h, items_.size()).second)
            items_.push_back(h);
    }
    void remove(ValueHandle h)
    {
        auto found = at_.find(h);
        if (found == at_.end())
            return;
        items_[found->second] = items_.back();
        at_[items_.back()] = found->second;
        items_.pop_back();
        at_.erase(h);
    }
    bool empty() const { return items_.empty(); }
    ValueHandle pick(std::mt19937& random) const { return items_[random() % items_.size()]; }
    void clear()
    {
        items_.clear();
        at_.clear();
    }

private:
    std::vector<ValueHandle> items_;
    std::unordered_map<ValueHandle, size_t> at_;
};

class CellReuseOrder : public EngineTest {
protected:
    ReuseModel model;
    HandleSet live;   // cells made, not freed
    HandleSet freed;  // cells freed, not made again (their byte may have been rewritten)

    void expect_same_state()
    {
        ASSERT_EQ(cell_blocks.free_count, model.free_count);
        ASSERT_EQ(cell_blocks.hint, model.hint);
    }
    void make()
    {
        ValueHandle h;
        alloc_cell(TYPE_INTEGER, &h, 1);
        ASSERT_EQ(h, model.alloc(reclaim_mode == 1));
        freed.remove(h);
        live.add(h);
        expect_same_state();
    }
    // Frees a live cell, or again a freed one.
    void free_handle(ValueHandle h)
    {
        free_cell(h);
        model.free(h);
        live.remove(h);
        freed.add(h);
        expect_same_state();
    }
    // A freed cell whose byte 0 is written again, as the freeing walk marks a container's
    // cell: the counts still hold it, the bytes no longer do.
    void rewrite_freed(ValueHandle h)
    {
        cell_ptr(h)[0] = static_cast<uint8_t>(REF_PERMANENT << 4 | TYPE_ARRAY);
        model.free_byte[(h >> 8) & 0xFFF][h & 0xFF] = false;
    }
    // A compiled image's cells placed above the blocks made so far (and `gap` blocks further),
    // `cells` of them, those that is_free names free; its free cells are uncounted.
    void place_image(int32_t gap, int32_t cells, const std::function<bool(int32_t)>& is_free_cell)
    {
        int32_t first = cell_blocks.current + 1 + gap;
        int32_t k = (cells + 255) / 256;
        auto* area = static_cast<uint8_t*>(std::calloc(k, 4096));
        ASSERT_NE(area, nullptr);
        for (int32_t i = 0; i < k; i++)
            model.clear_block(first + i);
        for (int32_t i = 0; i < cells; i++) {
            bool is_free = is_free_cell(i);
            area[16 * i] = is_free ? FREE_CELL_BYTE : static_cast<uint8_t>(REF_PERMANENT << 4 | TYPE_INTEGER);
            auto h = make_handle(TYPE_INTEGER, static_cast<uint32_t>(first + i / 256) << 8 | static_cast<uint32_t>(i % 256));
            model.free_byte[first + i / 256][i % 256] = is_free;
            if (!is_free)
                live.add(h);
        }
        place_cell_blocks(first, k, area, cells - (k - 1) * 256);
        model.current = first + k - 1;
        model.next_slot = cells - (k - 1) * 256;
        cell_blocks.first_new = model.first_new = cell_blocks.current + 1;
        expect_same_state();
    }
    // Starts blocks anew at `gap` blocks above the last one, as an image base can ask.
    void move_first_new(int32_t gap) { cell_blocks.first_new = model.first_new = cell_blocks.current + 1 + gap; }
};

TEST_F(CellReuseOrder, RandomSequencesMatchTheScanRule)
{
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        reset_cell_blocks();
        model = ReuseModel{};
        live.clear();
        freed.clear();
        reclaim_mode = 1;
        std::mt19937 random(seed);
        // Phases that grow the live set past the first block table, then shrink it, so that
        // reuse runs across many partly free blocks.
        for (int phase = 0; phase < 16; phase++) {
            unsigned make_weight = phase % 2 == 0 ? 75 : 45;
            for (int step = 0; step < 12000; step++) {
                unsigned r = random() % 1000;
                if (r < 3 && !freed.empty()) {
                    free_handle(freed.pick(random));  // freed twice
                } else if (r < 6 && !freed.empty()) {
                    rewrite_freed(freed.pick(random));
                } else if (r < 7) {
                    reclaim_mode ^= 1;  // frees still counted while nothing is reused
                } else if (r < 8 && step % 7 == 0) {
                    move_first_new(static_cast<int32_t>(random() % 3));
                } else if (r < 9 && step % 5 == 0) {
                    place_image(static_cast<int32_t>(random() % 2), 1 + static_cast<int32_t>(random() % 700),
                                [&](int32_t) { return random() % 3 == 0; });
                } else if (r % 100 < make_weight || live.empty()) {
                    make();
                } else {
                    free_handle(live.pick(random));
                }
                if (HasFatalFailure())
                    return;
            }
        }
        EXPECT_GT(cell_blocks.current, 128);  // the block table has grown
    }
    reclaim_mode = 0;
}

TEST_F(CellReuseOrder, CountsThatOutrunTheBytesMatchTheScanRule)
{
    reclaim_mode = 1;
    for (int i = 0; i < 600; i++)
        make();
    // Block 0 slot 7 freed; block 1 slots 3, 5 and 9 freed, then 3 rewritten: the scan below 5
    // finds nothing, block 1's count is dropped and reuse goes on in block 0.
    for (ValueHandle h : {0x02000007u, 0x02000103u, 0x02000105u, 0x02000109u})
        free_handle(h);
    rewrite_freed(0x02000103u);
    for (int i = 0; i < 3; i++)
        make();
    // Block 1 holds no count now: after block 2's cell, block 0's comes next.
    free_handle(0x0200000Eu);
    free_handle(0x0200020Au);
    for (int i = 0; i < 3; i++)
        make();
    // A cell freed, its byte rewritten, then freed again: counted twice.
    free_handle(0x02000150u);
    rewrite_freed(0x02000150u);
    free_handle(0x02000150u);
    free_handle(0x02000020u);
    for (int i = 0; i < 4; i++)
        make();
    // An image's uncounted free cells, found by the scan below a counted one.
    place_image(0, 400, [](int32_t i) { return i % 4 == 1; });
    for (ValueHandle h : {0x02000300u + 120, 0x02000300u + 20, 0x02000300u + 2})
        free_handle(h);
    for (int i = 0; i < 8; i++)
        make();
    reclaim_mode = 0;
}

TEST_F(CellReuseOrder, SlotsFoundThroughTheBitmapsMatchTheScanRule)
{
    reclaim_mode = 1;
    auto cell = [](uint32_t block, uint32_t slot) { return make_handle(TYPE_INTEGER, block << 8 | slot); };
    for (int i = 0; i < 4 * 256; i++)
        make();
    // A scan past the short window maps block 0.
    free_handle(cell(0, 10));
    free_handle(cell(0, 200));
    for (int i = 0; i < 2; i++)
        make();
    // Each freed slot is the highest when freed, then passed by a higher one; each is found
    // only through the block's bitmap.
    for (uint32_t slot : {30u, 100u, 250u})
        free_handle(cell(0, slot));
    for (int i = 0; i < 3; i++)
        make();
    // A freed slot below the highest, then one above it: both far below.
    for (uint32_t slot : {120u, 60u, 90u, 255u})
        free_handle(cell(0, slot));
    for (int i = 0; i < 5; i++)
        make();
    // The hint block passed by a higher one, a block below the hint, and the hint block itself
    // again: the lower blocks are found in order.
    free_handle(cell(1, 5));
    free_handle(cell(3, 7));
    free_handle(cell(2, 9));
    free_handle(cell(1, 6));
    free_handle(cell(3, 8));
    for (int i = 0; i < 6; i++)
        make();
    // Block 2's count spent while block 1 keeps one: block 2 freed again below the hint.
    free_handle(cell(1, 40));
    free_handle(cell(2, 41));
    make();
    free_handle(cell(2, 42));
    free_handle(cell(3, 43));
    for (int i = 0; i < 5; i++)
        make();
    reclaim_mode = 0;
}

}  // namespace
