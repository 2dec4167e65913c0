// Edge polling of a device input.
#include "CTrigger.h"

#include "CDevice.h"

#include <cmath>
#include <cstdint>

bool CTrigger::ReadInput(int* level)
{
    double value = 0;
    // A type outside 0..4 fails before any device read, so lastValue stays unchanged.
    if (dataType < 0 || dataType > 4 || !device->ReadValue(memoryType, dataType, address, &value)) return false;
    if (dataType == 0 || dataType == 4) {
        *level = std::trunc(value) != 0 ? 1 : 0;
        return true;
    }
    auto bits = static_cast<std::int64_t>(value);
    // For example, value 6 with bitPosition 2 gives 6 & 4 = 4, which is level 1; a bitPosition of
    // 0 tests the whole value, so bit 0 cannot be picked alone.
    if (bitPosition > 0 && bitPosition < 32) bits &= std::int64_t(1) << bitPosition;
    *level = bits != 0 ? 1 : 0;
    return true;
}

int CTrigger::TakeLevel(int level)
{
    if (level == lastValue) return 0;
    // The first read after lastValue -1 only stores the level; with fallingEdge 0, reads of 0 then
    // 1 fire on the second read.
    const bool first = lastValue == -1;
    lastValue = level;
    return !first && ((level == 1 && fallingEdge == 0) || (level == 0 && fallingEdge == 1));
}

int CTrigger::Check(int* code)
{
    int status = 0;
    int fired = 0;
    int level = 0;
    if (!device) status = -3;
    else if (!device->IsOpen()) status = -12;
    else if (!ReadInput(&level)) status = -14;
    else fired = TakeLevel(level);
    if (code) *code = status;
    return fired;
}
