// The custom-protocol and motion-card result writers.
#include "DeviceResultOutput.h"

#include "AppLog.h"
#include "CCustProtocol.h"
#include "CLksCard.h"
#include "InspectRunContext.h"
#include "PlcResultOutput.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr int kCustValueLimit = 32;
constexpr int kMotionValueLimit = 7;
constexpr std::chrono::milliseconds kCustGap(15);

// Every wait is bounded to 0..1500 ms: a negative pulse length does not wait at all, and a 5000 ms
// one waits 1500 ms.
void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(ms, 0, 1500))); }

}  // namespace

void OutputResultToCustProtocol(CCustProtocol& protocol, const InspectRunContext& context,
                                const ResultOutputConfig& config, int pulseMs)
{
    // When output is off or the cycle failed, nothing is written, not even the 0 reset.
    if (!config.outputOn || context.cycleOk.load() == 0) return;
    std::string error;
    // Each write logs its own failure with the protocol's error text and reports it, so the caller
    // only decides whether to go on.
    auto send = [&](int address, double value) {
        if (protocol.SendCmd2(kCustWriteCommand, config.memoryType, address, value, error)) return true;
        PostLog(-1, QStringLiteral("结果码输出错误:") + QString::fromStdString(error));
        return false;
    };
    const std::vector<double> values = CollectOutputValues(context.store, kCustValueLimit);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Each value at its own address: all at the start address would leave only the last one.
        if (!send(config.resultAddress + 1 + static_cast<int>(i), values[i])) return;
        std::this_thread::sleep_for(kCustGap);
    }
    if (!send(config.resultAddress, context.resultCode.load())) return;
    Sleep(pulseMs);
    // A failed reset is logged by send, and nothing else follows it.
    send(config.resultAddress, 0);
}

void OutputResultToMotionTable(CLksCard& card, const InspectRunContext& context, const ResultOutputConfig& config,
                               int pulseMs)
{
    if (!config.outputOn || context.cycleOk.load() == 0) return;
    const std::vector<double> values = CollectOutputValues(context.store, kMotionValueLimit);
    int bits = 0;
    // Value k sets bit k+1: values {2, 0, -1} give bits 0b010, so the first write sends 3 and the
    // second sends 2.
    for (std::size_t k = 0; k < values.size(); ++k)
        if (values[k] > 0) bits |= 1 << (k + 1);
    if (!card.WriteOutput(bits | 1)) {
        PostLog(-1, QStringLiteral("结果码输出错误"));
        return;
    }
    Sleep(pulseMs);
    if (!card.WriteOutput(bits)) PostLog(-1, QStringLiteral("结果码输出错误"));
}
