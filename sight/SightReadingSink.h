// Where a sight publishes each tool's readings after an inspection (the script engine).
#pragma once

#include <QString>

class ZkReadings;

/// Receives a tool's reading record under the sight and tool names. Thread: the inspecting thread;
/// the record is only valid during the call.
class SightReadingSink {
public:
    virtual ~SightReadingSink() = default;
    virtual void SetReadingBank(const QString& sight, const QString& tool, const ZkReadings* readings) = 0;
};
