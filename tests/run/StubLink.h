// A trigger link for the trigger-source tests: its cycle is a stub that finishes at once.
#pragma once

#include "CAppVarsManager.h"
#include "InspectRunContext.h"
#include "TriggerSource.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

/// A trigger link whose cycle is a stub: each Fire counts n[1] up and sets result done at once.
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
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_wake.notify_all();
    }
    bool WaitResultDone(std::chrono::milliseconds slice) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_wake.wait_for(lock, slice, [this] { return m_done; })) return false;
        m_done = false;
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
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
};
