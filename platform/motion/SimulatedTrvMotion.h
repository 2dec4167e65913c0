// A TRV604 platform in memory for tests, with faults injected on demand.
#pragma once

#include "CTrvMotion.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

/// Behaves as a connected platform with an IO card. Faults: every call from the `n`-th on fails
/// (FailFromCall), a communication error, an emergency stop (GetLastError -6 until released) and a
/// pause, each reported to the listener on the calling thread as the platform's thread would.
/// Thread: any.
class SimulatedTrvMotion : public CTrvMotion {
public:
    bool Init(const std::string& port, int baud, int parity, int stopBits, int dataBits, int bufferSize) override;
    void UnInit() override;
    bool Connect() override;
    void Stop() override;
    int GetLastError() override { return m_lastError.load(); }
    void SetRange(int axis, double range) override;
    void SetSettings(const TrvSettings& settings) override;
    void SetSpeed(int speed) override;
    void SetListener(TrvEventListener* listener) override { m_listener = listener; }
    bool ResetZero() override;
    bool StepX(int step, double distance) override;
    bool StepY(int step, double distance) override;
    bool ReadInput(int& word) override;
    bool WriteOutput(int word) override;
    int GetOutBits() override { return m_outputs.load(); }

    // Test side.
    /// Every call counted from now on fails from the `n`-th (1: the next); 0 turns it off.
    void FailFromCall(int n);
    void SetInputs(int word) { m_inputs = word; }
    void InjectCommError();
    void InjectEmergency(bool stopped);
    void InjectPause(bool paused);
    /// Every output word written, in order.
    std::vector<int> OutputHistory() const;
    /// "init COM1 9600 0 1 8", "connect", "range 1 200", "speed 51", "home", "x 1 2.5", "stop", "uninit".
    std::vector<std::string> Calls() const;
    TrvSettings Settings() const;
    bool IsInitialised() const { return m_initialised.load(); }

private:
    bool Count(const std::string& call);

    mutable std::mutex m_mutex;  // guards m_calls, m_history, m_settings, m_callCount, m_failFrom
    std::vector<std::string> m_calls;
    std::vector<int> m_history;
    TrvSettings m_settings;
    int m_callCount = 0;
    int m_failFrom = 0;
    std::atomic<int> m_inputs{0};
    std::atomic<int> m_outputs{0};
    std::atomic<int> m_lastError{0};
    std::atomic<bool> m_initialised{false};
    std::atomic<TrvEventListener*> m_listener{nullptr};
};
