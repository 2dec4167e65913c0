// What MsgInspectDone carries besides its parameters: the serial of the run that posted it.
#pragma once

#include "AppMessages.h"

#include <cstdint>

/// wParam is the cycle's ok flag and lParam the variables store; a message whose serial is not
/// the current run's comes from an earlier run and is dropped.
struct InspectDonePayload : MessagePayload {
    explicit InspectDonePayload(std::uint64_t runSerial) : serial(runSerial) {}
    std::uint64_t serial;
};
