// The edge poller of a device's trigger input (digital IO, Modbus RTU).
#pragma once

class CDevice;

/// Polls one input of a device and reports configured edges. The first successful read only
/// records the level; a failed read reports nothing and keeps the last level.
/// Thread: the trigger thread.
class CTrigger {
public:
    virtual ~CTrigger() = default;
    /// 1 exactly when the configured edge was seen by this poll; `code` (optional) gets 0, -3 (no
    /// device), -12 (device not open) or -14 (read failed).
    virtual int Check(int* code = nullptr);
    /// The input level 0 or 1; false when the read failed or the data type is unknown.
    bool ReadInput(int* level);

    int fallingEdge = 0;   ///< 0 fires on 0 -> 1, 1 on 1 -> 0, other values never
    int dataType = 0;      ///< 0 bool, 1 byte, 2 short, 3 int, 4 float
    int memoryType = 0;    ///< device memory kind (Modbus function code; the protocol's command)
    int address = 0;
    int bitPosition = -1;  ///< 1..31 tests that bit of a byte, short or int; otherwise the whole value
    CDevice* device = nullptr;  ///< borrowed
    int lastValue = -1;

protected:
    /// The edge rule for a level read: stores it and says whether it is the configured edge.
    int TakeLevel(int level);
};
