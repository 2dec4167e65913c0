// The edge poller of the custom serial protocol's trigger input.
#pragma once

#include "CTrigger.h"

class CCustProtocol;

/// Polls with the protocol's read command `memoryType` at `address`; the value's truncation
/// nonzero is level 1. The same edge rule as CTrigger. Thread: the trigger thread.
class CTriggerCustScomm : public CTrigger {
public:
    ~CTriggerCustScomm() override = default;
    int Check(int* code = nullptr) override;
    bool ReadInput(int* level);

    CCustProtocol* protocol = nullptr;  ///< borrowed
};
