// Edge polling of a Modbus input.
#include "CTrigger.h"

#include "ModbusRtu.h"

#include <cmath>
#include <cstdint>

bool CTrigger::ReadInput(int* level)
{
    double value = 0;
    if (dataType < 0 || dataType > 4 || !device->ReadValue(memoryType, dataType, address, &value)) return false;
    if (dataType == 0 || dataType == 4) {
        *level = std::trunc(value) != 0 ? 1 : 0;
        return true;
    }
    auto bits = static_cast<std::int64_t>(value);
    if (bitPosition > 0 && bitPosition < 32) bits &= std::int64_t(1) << bitPosition;
    *level = bits != 0 ? 1 : 0;
    return true;
}

int CTrigger::Check(int* code)
{
    int status = 0;
    int fired = 0;
    int level = 0;
    if (!device) {
        status = -3;
    } else if (!device->IsOpen()) {
        status = -12;
    } else if (!ReadInput(&level)) {
        status = -14;
    } else if (level != lastValue) {
        const bool first = lastValue == -1;
        lastValue = level;
        fired = !first && ((level == 1 && fallingEdge == 0) || (level == 0 && fallingEdge == 1));
    }
    if (code) *code = status;
    return fired;
}
