// Edge polling through the custom serial protocol.
#include "CTriggerCustScomm.h"

#include "CCustProtocol.h"

#include <cmath>
#include <string>

bool CTriggerCustScomm::ReadInput(int* level)
{
    double value = 0;
    std::string error;
    // memoryType is passed as the protocol's memory kind; the error text is dropped, and a failure
    // keeps lastValue.
    if (!protocol->SendCmd2(kCustReadCommand, memoryType, address, value, error)) return false;
    *level = std::trunc(value) != 0 ? 1 : 0;
    return true;
}

int CTriggerCustScomm::Check(int* code)
{
    int status = 0;
    int fired = 0;
    int level = 0;
    // Follows the same order as CTrigger::Check, so a missing protocol gives -3 and never reaches
    // the read.
    if (!protocol) status = -3;
    else if (!protocol->IsOpen()) status = -12;
    else if (!ReadInput(&level)) status = -14;
    else fired = TakeLevel(level);
    if (code) *code = status;
    return fired;
}
