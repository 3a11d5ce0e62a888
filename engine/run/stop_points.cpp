// The stop-point opcode list and the fill of stop_point_flags from it.
#include "engine/run/stop_points.h"

#include <cstring>

#include "engine/values/value_cells.h"

// 101-104, 123-131, 139, 141-143, 147-154, 156-158, 160, 162-167, 169-227: 94 opcodes.
const uint8_t STOP_POINT_OPCODES[] = {
    101, 102, 103, 104,
    123, 124, 125, 126, 127, 128, 129, 130, 131,
    139,
    141, 142, 143,
    147, 148, 149, 150, 151, 152, 153, 154,
    156, 157, 158,
    160,
    162, 163, 164, 165, 166, 167,
    169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187,
    188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206,
    207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225,
    226, 227,
    0,
};
static_assert(sizeof STOP_POINT_OPCODES == 94 + 1);

void fill_stop_point_flags()
{
    std::memset(stop_point_flags, 0, sizeof stop_point_flags);
    for (const uint8_t* op = STOP_POINT_OPCODES; *op != 0; op++)
        stop_point_flags[(*op + 28) & 0x7F] = 1;
}
