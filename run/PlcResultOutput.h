// Writing a cycle's result to a Modbus RTU device: the flagged values, then the result pulse.
#pragma once

#include <vector>

class CAppVarsManager;
class CDevice;
struct InspectRunContext;

/// What is written and where ([IOMODULE], read at every output).
struct ResultOutputConfig {
    CDevice* device = nullptr;
    int outputOn = 1;
    int dataType = 0;     ///< 0 bool, 1 byte, 2 short, 3 int, 4 float
    int memoryType = 0;   ///< Modbus function code
    int resultAddress = 0;
};

/// True exactly for Modbus RTU (kind 2) with function code 15 or 16.
bool IsArrayWrite(int commDeviceType, int memoryType);
/// The values of the loaded variables flagged for output that are not text, in store order, at
/// most `limit`.
std::vector<double> CollectOutputValues(const CAppVarsManager* store, int limit);
/// One value at `address` (bool: 1 when above 0; byte: its low byte); logs a failed write.
bool WriteDeviceValue(CDevice& device, int memoryType, int dataType, int address, double value);
/// The values at consecutive addresses in one block (bytes clamped to 0..255); logs a failure.
bool WriteDeviceValues(CDevice& device, int memoryType, int dataType, int address, const std::vector<double>& values);
/// Writes nothing unless output is on and the cycle was ok. Modbus RTU (kind 2): up to 32 values
/// at result address + 4 (one block for 15 and 16, else start + i), then the result code at the
/// result address, held for `pulseMs`, then 0, with 5 ms between requests. Digital IO (kind 1): up
/// to 3 values from result address + 1, and the pulse value is always 1. Thread: the writing
/// thread (trigger, or GUI for manual triggering).
void OutputResultToPlc(const InspectRunContext& context, const ResultOutputConfig& config, int pulseMs,
                       int commDeviceType = 2);
