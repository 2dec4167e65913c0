// The inspection worker thread: one cycle per trigger while the inspection run lasts.
#pragma once

#include <functional>
#include <thread>

class CInterpreteZol;
class InspectionCycle;
class ManualResetEvent;
struct InspectRunContext;

/// Owned by the run control, which starts it and joins it in Join and in the destructor. The
/// thread waits on the trigger event in 100 ms slices while `running` holds, reaches the GUI only
/// through posted messages and catches everything.
class InspectionWorker {
public:
    struct Links {
        InspectRunContext* context = nullptr;
        InspectionCycle* cycle = nullptr;
        CInterpreteZol* engine = nullptr;
        ManualResetEvent* trigger = nullptr;
        std::function<bool()> running;  ///< thread: any
        bool startupEventMode = false;  ///< each trigger only calls on_startup
    };

    InspectionWorker() = default;
    ~InspectionWorker() { Join(); }
    InspectionWorker(const InspectionWorker&) = delete;
    InspectionWorker& operator=(const InspectionWorker&) = delete;

    /// Starts the thread; false (nothing started) when the system cannot make one.
    bool Start(Links links);
    /// Waits for the thread's end once `running` turned false; idempotent. Thread: the owner's.
    void Join();
    bool IsStarted() const { return m_thread.joinable(); }

private:
    void Loop() noexcept;
    void RunCycle();
    void PostDone();

    Links m_links;
    std::thread m_thread;
};
