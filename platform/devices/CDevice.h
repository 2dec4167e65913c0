// A field device the run polls for its trigger and writes its results to, by memory and data type.
#pragma once

#include <vector>

/// Memory types are the device's address spaces (Modbus function codes; the local digital IO uses
/// 0 for its inputs and 1 for its outputs). Data types: 0 bool, 1 byte, 2 short, 3 int, 4 float.
/// Thread: any; each device serialises its own traffic.
class CDevice {
public:
    virtual ~CDevice() = default;
    virtual bool IsOpen() const = 0;
    /// Idempotent.
    virtual void Close() = 0;
    /// Reads one value of `dataType` at `address`; false on any failure.
    virtual bool ReadValue(int memType, int dataType, int address, double* value) = 0;
    /// Writes `values` to consecutive addresses from `address`; false when any write fails.
    virtual bool WriteValues(int memType, int dataType, int address, const std::vector<double>& values) = 0;
};
