// A local digital IO card in memory for tests, with faults injected on demand.
#pragma once

#include "DigitalIoDriver.h"

#include <mutex>
#include <vector>

/// Four inputs and four outputs. Every call from the `n`-th on fails once FailFromCall(n) is set.
/// Thread: any.
class SimulatedDigitalIo : public DigitalIo {
public:
    static constexpr int kChannels = 4;
    struct Write {
        int address;
        int value;
    };

    bool Open(std::string* error) override;
    void Close() override;
    bool IsOpen() const override;
    bool ReadValue(int memType, int dataType, int address, double* value) override;
    bool WriteValues(int memType, int dataType, int address, const std::vector<double>& values) override;

    // Test side.
    void SetInput(int address, bool on);
    void FailFromCall(int n);
    void FailOpen(bool fail);
    std::vector<Write> Writes() const;

private:
    bool Count();

    mutable std::mutex m_mutex;  // guards every member below
    bool m_open = false;
    bool m_failOpen = false;
    int m_inputs[kChannels] = {};
    int m_outputs[kChannels] = {};
    int m_calls = 0;
    int m_failFrom = 0;
    std::vector<Write> m_writes;
};
