// A trigger link for the trigger-source tests: its cycle is a stub that finishes at once.
#pragma once

#include "CAppVarsManager.h"
#include "CommDevices.h"
#include "InspectRunContext.h"
#include "ManualResetEvent.h"
#include "TriggerSource.h"

#include <atomic>
#include <memory>
#include <thread>

/// A trigger link whose cycle is a stub: each Fire counts c[0] up, sets the result code 2 and
/// result done at once.
class StubLink : public TriggerLink {
public:
    StubLink(InspectRunContext& context, ResultOutput& output) : m_context(context), m_output(output) {}
    bool Running() const override { return m_running; }
    void Fire() override
    {
        CAppVarsManager& store = *m_context.store;
        store.SetInt(store.FindByProgramName("c", 0), ++m_cycles);
        m_context.cycleOk = 1;
        m_context.resultCode = 2;
        m_done.Set();
    }
    bool WaitResultDone(std::chrono::milliseconds slice) override
    {
        if (!m_done.Wait(slice)) return false;
        m_done.Reset();
        return true;
    }
    InspectRunContext& Context() override { return m_context; }
    ResultOutput& Output() override { return m_output; }
    void Stop() { m_running = false; }
    int Cycles() const { return m_cycles; }

private:
    InspectRunContext& m_context;
    ResultOutput& m_output;
    std::atomic<bool> m_running{true};
    std::atomic<int> m_cycles{0};
    ManualResetEvent m_done;
};

/// Opens `devices` by the settings and runs its trigger source on a thread over a StubLink until
/// Stop (or the end of the object).
class SourceRun {
public:
    SourceRun(CommDevices& devices, InspectRunContext& context) : m_link(context, devices)
    {
        if (devices.OpenCommDevice()) m_source = devices.MakeTriggerSource();
        if (m_source) m_thread = std::thread([this] { m_source->Run(m_link); });
    }
    ~SourceRun() { Stop(); }
    SourceRun(const SourceRun&) = delete;
    SourceRun& operator=(const SourceRun&) = delete;

    bool Started() const { return m_thread.joinable(); }
    StubLink& Link() { return m_link; }
    void Stop()
    {
        m_link.Stop();
        if (m_thread.joinable()) m_thread.join();
    }

private:
    StubLink m_link;
    std::unique_ptr<TriggerSource> m_source;
    std::thread m_thread;
};
