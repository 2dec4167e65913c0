// The Modbus result writers.
#include "PlcResultOutput.h"

#include "AppLog.h"
#include "CAppVarsManager.h"
#include "InspectRunContext.h"
#include "CDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Values start 4 addresses past the result address on Modbus RTU, and 1 past it on digital IO.
constexpr int kValueOffset = 4;
constexpr int kValueLimit = 32;
constexpr int kDigitalIoValueOffset = 1;
constexpr int kDigitalIoValueLimit = 3;
constexpr std::chrono::milliseconds kSettle(5);

void LogWriteFailure(int memoryType, int dataType, int address)
{
    PostLog(-1, QStringLiteral("串口发数据错误,地址类型(功能码):%1,数据类型：%2, 地址: %3").arg(memoryType).arg(dataType).arg(address));
}

double SingleValue(int dataType, double value)
{
    // A byte keeps only the low byte of the integer part, so 300 gives 44, -1 gives 255 and NaN
    // gives 0.
    if (dataType == 0) return value > 0 ? 1 : 0;
    if (dataType == 1) return std::isfinite(value) ? static_cast<double>(static_cast<long long>(value) & 0xFF) : 0;
    return value;
}

double ArrayValue(int dataType, double value)
{
    if (dataType == 0) return value > 0 ? 1 : 0;
    // In a block write, bytes are clamped instead: 300 gives 255, -1 gives 0 and 3.7 gives 3.
    if (dataType == 1) return std::isfinite(value) ? std::trunc(std::clamp(value, 0.0, 255.0)) : 0;
    return value;
}

}  // namespace

bool IsArrayWrite(int commDeviceType, int memoryType)
{
    return commDeviceType == 2 && (memoryType == 15 || memoryType == 16);
}

std::vector<double> CollectOutputValues(const CAppVarsManager* store, int limit)
{
    std::vector<double> values;
    // A null store gives an empty list. Collection stops once the list holds limit values.
    for (int i = 0; store && i < store->GetCount() && static_cast<int>(values.size()) < limit; ++i) {
        const __avm_field_* variable = store->GetAt(i);
        if (variable->outputFlag && variable->type != AVM_TEXT) values.push_back(CAppVarsManager::GetAsReal(variable));
    }
    return values;
}

bool WriteDeviceValue(CDevice& device, int memoryType, int dataType, int address, double value)
{
    if (device.WriteValues(memoryType, dataType, address, {SingleValue(dataType, value)})) return true;
    LogWriteFailure(memoryType, dataType, address);
    return false;
}

bool WriteDeviceValues(CDevice& device, int memoryType, int dataType, int address, const std::vector<double>& values)
{
    std::vector<double> converted;
    for (double v : values) converted.push_back(ArrayValue(dataType, v));
    if (device.WriteValues(memoryType, dataType, address, converted)) return true;
    LogWriteFailure(memoryType, dataType, address);
    return false;
}

void OutputResultToPlc(const InspectRunContext& context, const ResultOutputConfig& config, int pulseMs, int commDeviceType)
{
    // Nothing is written when the device is missing, output is off or the cycle failed.
    if (!config.device || !config.outputOn || context.cycleOk.load() == 0) return;
    CDevice& device = *config.device;
    const bool digitalIo = commDeviceType == 1;
    const std::vector<double> values = CollectOutputValues(context.store, digitalIo ? kDigitalIoValueLimit : kValueLimit);
    const int start = config.resultAddress + (digitalIo ? kDigitalIoValueOffset : kValueOffset);
    // Int and float values each take two addresses, so with start 104 and data type 3 the values
    // go to 104, 106, 108 and so on.
    const int width = (config.dataType == 3 || config.dataType == 4) ? 2 : 1;
    const auto settle = [digitalIo] {
        if (!digitalIo) std::this_thread::sleep_for(kSettle);  // the bus needs a gap, the IO card does not
    };
    // failed returns void, so `return failed()` logs the error and leaves the function in one
    // statement.
    auto failed = [] {
        PostLog(-1, QStringLiteral("结果码输出错误"));
        return;
    };
    // An empty value list skips the block write and goes straight to the pulse.
    if (!values.empty() && IsArrayWrite(commDeviceType, config.memoryType)) {
        if (!WriteDeviceValues(device, config.memoryType, config.dataType, start, values)) return failed();
        settle();
    } else {
        // Each value at its own address: all at the start address would leave only the last one.
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!WriteDeviceValue(device, config.memoryType, config.dataType, start + static_cast<int>(i) * width, values[i]))
                return failed();
            settle();
        }
    }
    // Digital IO always pulses 1; Modbus RTU writes the cycle's result code.
    const double pulse = digitalIo ? 1.0 : static_cast<double>(context.resultCode.load());
    if (!WriteDeviceValue(device, config.memoryType, config.dataType, config.resultAddress, pulse)) return failed();
    // The hold time is clamped to 0–1500 ms, so 3000 gives 1500 and -10 gives 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(pulseMs, 0, 1500)));
    if (!WriteDeviceValue(device, config.memoryType, config.dataType, config.resultAddress, 0)) return failed();
    settle();
}
