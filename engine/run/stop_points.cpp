// The stop-point opcode list, made from the stop column of the opcode rows, and the fill of
// stop_point_flags from it.
#include "engine/run/stop_points.h"

#include <array>
#include <cstring>

#include "engine/values/opcodes.h"
#include "engine/values/value_cells.h"

namespace {

constexpr int stop_point_index(int opcode) { return (opcode + 28) & 0x7F; }

constexpr int count_stop_points()
{
    int n = 0;
    for (const OpcodeFacts& row : OPCODE_FACTS)
        n += row.stop_point ? 1 : 0;
    return n;
}
constexpr int STOP_POINT_COUNT = count_stop_points();
// 101-104, 123-131, 139, 141-143, 147-154, 156-158, 160, 162-167, 169-227.
static_assert(STOP_POINT_COUNT == 94);

// The flag table has 128 entries for 129 opcodes, so 228 shares the entry of 100: both rows
// must say the same.
constexpr bool shared_flags_agree()
{
    for (int a = OPCODE_FIRST; a <= OPCODE_LAST; a++)
        for (int b = a + 1; b <= OPCODE_LAST; b++)
            if (stop_point_index(a) == stop_point_index(b) && opcode_facts(a).stop_point != opcode_facts(b).stop_point)
                return false;
    return true;
}
static_assert(shared_flags_agree(), "opcodes sharing a stop_point_flags entry are both stop points or neither");

constexpr std::array<uint8_t, STOP_POINT_COUNT + 1> build_stop_point_opcodes()
{
    std::array<uint8_t, STOP_POINT_COUNT + 1> list{};
    int n = 0;
    for (int opcode = OPCODE_FIRST; opcode <= OPCODE_LAST; opcode++)
        if (opcode_facts(opcode).stop_point)
            list[n++] = static_cast<uint8_t>(opcode);
    list[n] = 0;
    return list;
}
constexpr std::array<uint8_t, STOP_POINT_COUNT + 1> STOP_POINT_LIST = build_stop_point_opcodes();

}  // namespace

const uint8_t* const STOP_POINT_OPCODES = STOP_POINT_LIST.data();

void fill_stop_point_flags()
{
    std::memset(stop_point_flags, 0, sizeof stop_point_flags);
    for (const uint8_t* op = STOP_POINT_OPCODES; *op != 0; op++)
        stop_point_flags[stop_point_index(*op)] = 1;
}
