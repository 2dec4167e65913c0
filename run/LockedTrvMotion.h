// The motion platform behind one lock: the run's stop halts it from the GUI thread while the
// worker's script may be inside a motion command.
#pragma once

#include "CTrvMotion.h"

#include <memory>
#include <mutex>

/// Forwards every call to the platform it owns, one call at a time. Events still come from the
/// platform's thread, outside the lock. Thread: any.
class LockedTrvMotion : public CTrvMotion {
public:
    explicit LockedTrvMotion(std::unique_ptr<CTrvMotion> motion) : m_motion(std::move(motion)) {}

private:
    template <typename F>
    auto Locked(F&& call) -> decltype(call())
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return call();
    }

public:

    bool Init(const std::string& port, int baud, int parity, int stopBits, int dataBits, int bufferSize) override
    {
        return Locked([&] { return m_motion->Init(port, baud, parity, stopBits, dataBits, bufferSize); });
    }
    void UnInit() override { Locked([this] { m_motion->UnInit(); }); }
    bool Connect() override { return Locked([this] { return m_motion->Connect(); }); }
    void Stop() override { Locked([this] { m_motion->Stop(); }); }
    int GetLastError() override { return Locked([this] { return m_motion->GetLastError(); }); }
    void SetRange(int axis, double range) override { Locked([&] { m_motion->SetRange(axis, range); }); }
    void SetSettings(const TrvSettings& settings) override { Locked([&] { m_motion->SetSettings(settings); }); }
    void SetSpeed(int speed) override { Locked([&] { m_motion->SetSpeed(speed); }); }
    void SetListener(TrvEventListener* listener) override { Locked([&] { m_motion->SetListener(listener); }); }
    bool ResetZero() override { return Locked([this] { return m_motion->ResetZero(); }); }
    bool StepX(int step, double distance) override { return Locked([&] { return m_motion->StepX(step, distance); }); }
    bool StepY(int step, double distance) override { return Locked([&] { return m_motion->StepY(step, distance); }); }
    bool ReadInput(int& word) override { return Locked([&] { return m_motion->ReadInput(word); }); }
    bool WriteOutput(int word) override { return Locked([&] { return m_motion->WriteOutput(word); }); }
    int GetOutBits() override { return Locked([this] { return m_motion->GetOutBits(); }); }

private:
    std::unique_ptr<CTrvMotion> m_motion;
    std::mutex m_mutex;
};
