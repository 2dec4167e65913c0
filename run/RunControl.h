// Run control: monitor and inspection runs, their stop, the done handling and the single inspection.
#pragma once

#include "InspectRunContext.h"
#include "InspectionWorker.h"
#include "ManualResetEvent.h"
#include "ResultOutput.h"
#include "RunSight.h"
#include "ScriptRunHost.h"
#include "TriggerSource.h"
#include "TriggerThread.h"

#include <atomic>
#include <memory>
#include <vector>

class CAppMessageEvent;
class CAppVarsManager;
class CInterpreteZol;
class InspectionCycle;
class RunClock;
class RunControlHost;

/// Owns the run's threads, events and context; the main window delegates its run commands here.
/// Uses the program's RunState, ScriptStopping, SystemStatus and MailAlertsEnabled, the variables
/// store and the script engine it is given. Thread: GUI, except what the trigger link and the
/// ScriptRunHost side say.
class RunControl : private TriggerLink, private ScriptRunHost {
public:
    RunControl(RunControlHost& host, CAppVarsManager& store, CInterpreteZol& engine,
               std::unique_ptr<ResultOutput> output = nullptr);
    ~RunControl() override;
    RunControl(const RunControl&) = delete;
    RunControl& operator=(const RunControl&) = delete;

    /// Command "监视运行": the run sights' cameras start in mode 1. False when nothing started.
    bool OnMonitorRun();
    /// Command "检测运行": the start sequence; false, everything unwound, when a step fails.
    bool OnInspectRun();
    /// Command "停止运行" and every other stop: joins the trigger thread, raises ScriptStopping,
    /// joins the worker, stops the sights, closes the device, engine and store after an inspection
    /// run. Nothing while idle; safe when RunState was set without a start. Never processes events.
    void OnStopRun();
    /// Command "检测当前": one inspection of the active sight's current frame with the full script.
    void OnInspectCurrent();
    /// MsgInspectDone: panes, views and the result handshake; a message of an earlier run is dropped.
    void OnInspectDone(CAppMessageEvent* message);

    /// The manual trigger prompt; its answer triggers one cycle or stops the run.
    void PromptManualTrigger();
    /// The clock the timed trigger uses (borrowed). Default: the steady clock.
    void SetClock(RunClock* clock);

    const InspectRunContext& RunContext() const { return m_context; }
    ResultOutput& Device() { return *m_output; }
    bool IsWorkerRunning() const { return m_workerRunning.load(); }

private:
    // TriggerLink, on the trigger thread
    bool Running() const override;
    void Fire() override;
    bool WaitResultDone(std::chrono::milliseconds slice) override;
    InspectRunContext& Context() override { return m_context; }
    ResultOutput& Output() override { return *m_output; }
    // ScriptRunHost, on the thread that runs the script
    void ZolSnapshot() override;
    void ZolInspect() override;
    void ZolRefresh() override;

    std::vector<RunSight> RunSights();
    /// The run sights while idle; empty (with a log line when there is no sight) otherwise.
    std::vector<RunSight> SightsToStart();
    void PurgeAtInspectionStart(const std::vector<RunSight>& sights);
    bool ComposeScript();
    bool StartCameras(const std::vector<RunSight>& sights, int mode);
    bool StartThreads(const std::vector<RunSight>& sights);
    std::unique_ptr<TriggerSource> MakeTriggerSource();
    void PrepareWorkerContext();
    void CloseInspection();
    /// Every moved tool of these sights back in its place, the resolved marks forgotten.
    static void ClearCompensation(const std::vector<RunSight>& sights);
    void InspectActiveOnce(const RunSight& sight);
    void PushImages(int verdict);

    RunControlHost& m_host;
    CAppVarsManager& m_store;
    CInterpreteZol& m_engine;
    std::unique_ptr<ResultOutput> m_output;
    RunClock* m_clock;
    InspectRunContext m_context;
    ManualResetEvent m_trigger;
    ManualResetEvent m_resultDone;
    std::vector<RunSight> m_runSights;
    std::unique_ptr<InspectionCycle> m_cycle;
    std::atomic<bool> m_workerRunning{false};  // zol_* act only while set
    InspectionWorker m_worker;
    TriggerThread m_triggerThread;
};
