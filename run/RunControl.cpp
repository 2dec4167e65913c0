// The run control's start and stop sequences, the done handling and the manual prompt.
#include "RunControl.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "CAppVarsManager.h"
#include "CInterpreteZol.h"
#include "CSightView.h"
#include "FolderHelpers.h"
#include "InspectDonePayload.h"
#include "InspectionCycle.h"
#include "MessageBoxSeam.h"
#include "ProcessScriptComposer.h"
#include "RunClock.h"
#include "RunControlHost.h"
#include "RunFileNames.h"
#include "RunPanes.h"
#include "RunSettings.h"
#include "ScriptGlobals.h"
#include "ScriptHostFunctions.h"
#include "SightImage.h"
#include "TimedTrigger.h"
#include "TriggerPromptSeam.h"

#include <QDateTime>

namespace {

// Size of the scratch image created for the worker and published as ScriptFrameImage.
constexpr int kScratchWidth = 120;
constexpr int kScratchHeight = 80;

QString StorePath() { return AppFolder + QStringLiteral("/appvars.zoldb"); }

}  // namespace

// A null output becomes a base ResultOutput, which opens kind 0 only, so m_output is never null;
// the clock starts as the steady clock.
RunControl::RunControl(RunControlHost& host, CAppVarsManager& store, CInterpreteZol& engine,
                       std::unique_ptr<ResultOutput> output)
    : m_host(host), m_store(store), m_engine(engine),
      m_output(output ? std::move(output) : std::make_unique<ResultOutput>()), m_clock(&SteadyRunClock())
{
}

RunControl::~RunControl()
{
    // A running run is stopped first so its threads are joined before the members they use are
    // destroyed.
    OnStopRun();
    // The trace receiver is cleared only when it still points at this run's window.
    if (m_context.mainWindow && ScriptTraceReceiver() == m_context.mainWindow)
        SetScriptTraceReceiver(nullptr);  // the window may go before the next script runs
}

// Passing null restores the steady clock.
void RunControl::SetClock(RunClock* clock) { m_clock = clock ? clock : &SteadyRunClock(); }

std::vector<RunSight> RunControl::RunSights()
{
    // In single-sight mode the result holds at most the active sight, and is empty when none is
    // active.
    if (!GetSingleSightRun())
        return m_host.AllSights();
    std::vector<RunSight> sights;
    if (std::optional<RunSight> active = m_host.ActiveSight())
        sights.push_back(*active);
    return sights;
}

std::vector<RunSight> RunControl::SightsToStart()
{
    // While any run is active the result is empty without a log line, so a second start does
    // nothing.
    if (RunState.load() != 0)
        return {};
    std::vector<RunSight> sights = RunSights();
    if (sights.empty())
        PostLog(-1, QStringLiteral("没有活动视场，无法运行"));
    return sights;
}

bool RunControl::OnMonitorRun()
{
    const std::vector<RunSight> sights = SightsToStart();
    if (sights.empty())
        return false;
    const int frameInfoMode = GetShowFrameInfo();
    for (const RunSight& sight : sights) {
        PurgeRunFiles(AppFolder + QStringLiteral("/tmp"), RunFileKind::TempFile, sight.name);
        m_host.PrepareMonitorSight(sight, frameInfoMode);
        // In a monitor run a failed camera is only logged; the remaining sights still start and
        // the run enters state 1.
        if (!m_host.StartCamera(sight, 1))
            PostLog(-1, QStringLiteral("视场%1相机启动失败").arg(sight.name));
    }
    m_runSights = sights;
    m_host.Panes().ClearThumbnails();
    // State 1 marks a monitor run; OnStopRun then skips CloseInspection, since nothing was opened.
    RunState = 1;
    return true;
}

void RunControl::PurgeAtInspectionStart(const std::vector<RunSight>& sights)
{
    const QString imageFolder = GetLogImageFolder();
    // Mock-grab sights are skipped when stored images are purged.
    if (GetRemoveAllImageAtStart())
        for (const RunSight& sight : sights)
            if (!sight.IsMockgrab())
                PurgeRunFiles(imageFolder, RunFileKind::InspectionImage, sight.name);
    for (const RunSight& sight : sights)
        PurgeRunFiles(AppFolder + QStringLiteral("/tmp"), RunFileKind::TempFile, sight.name);
    PurgeRunFiles(GetRecordFolder(), RunFileKind::RecordFile);
}

bool RunControl::ComposeScript()
{
    std::vector<CSightView*> views;
    for (const RunSight& sight : m_host.AllSights())
        views.push_back(sight.view);
    // `this` is passed as the script run host, so the script's zol_* calls reach ZolSnapshot,
    // ZolInspect and ZolRefresh.
    ProcessScriptComposer composer(m_engine, static_cast<ScriptRunHost*>(this), m_output.get(), &m_alerts);
    // The kind read by the last OpenCommDevice selects the device library, so this must follow the
    // device's opening.
    return composer.BuildProcessScript(m_store, views, m_output->GetCommDeviceType());
}

bool RunControl::StartCameras(const std::vector<RunSight>& sights, int mode)
{
    // Stops at the first failing camera; cameras already started are stopped by the caller through
    // StopSights.
    for (const RunSight& sight : sights)
        if (!m_host.StartCamera(sight, mode)) {
            PostLog(-1, QStringLiteral("视场%1相机启动失败").arg(sight.name));
            return false;
        }
    return true;
}

void RunControl::ClearCompensation(const std::vector<RunSight>& sights)
{
    for (const RunSight& sight : sights)
        sight.view->ClearCompensation();
}

// Closes in the reverse of the opening order: device, then store, then engine.
void RunControl::CloseInspection()
{
    m_engine.Close();
    m_store.Close();
    m_output->CloseCommDevice();
}

bool RunControl::OnInspectRun()
{
    const std::vector<RunSight> sights = SightsToStart();
    if (sights.empty())
        return false;
    MailAlertsEnabled = 1;
    ScriptStopping = 0;
    m_context.saveImages = GetSaveImageWhenInspect();
    m_context.defectImagesOnly = GetSaveDefectImageOnly();
    PurgeAtInspectionStart(sights);
    m_host.Panes().ClearInspectionImages();
    // The size check runs after the purge; any answer but Yes aborts before the device, store or
    // engine is opened.
    if (GetFolderSizeGB(GetLogImageFolder()) > GetMaxImageSize() &&
        ShowMessage(QStringLiteral("图像记录目录文件已经过大,建议进行清理或导出，\r\n否则可能引起运行异常，还需要继续吗？"),
                    MsgButtons::YesNo, MsgIcon::Warning, QStringLiteral("警告")) != MsgAnswer::Yes)
        return false;
    // The device is closed even when its opening failed, so a partly opened device is released.
    if (!m_output->OpenCommDevice()) {
        m_output->CloseCommDevice();
        return false;
    }
    if (!m_store.Open(StorePath().toStdString(), InspectTaskType.load())) {
        m_output->CloseCommDevice();
        return false;
    }
    const int frameInfoMode = GetShowFrameInfo();
    for (const RunSight& sight : sights) {
        // One refusal clears the compensation of every run sight, including those not yet
        // prepared.
        if (!sight.view->PrepareCompensation()) {  // its refusal is logged by the sight
            ClearCompensation(sights);
            m_store.Close();
            m_output->CloseCommDevice();
            return false;
        }
        m_host.PrepareInspectionSight(sight, frameInfoMode);
    }
    if (!ComposeScript()) {
        ShowMessage(QStringLiteral("文件操作错误，系统无法正常运行"));
        ClearCompensation(sights);
        CloseInspection();
        return false;
    }
    // Cameras start in mode 2, the inspection mode; a failure unwinds sights, compensation,
    // engine, store and device.
    if (!StartCameras(sights, 2)) {
        ClearCompensation(sights);
        m_host.StopSights();
        CloseInspection();
        return false;
    }
    const int taskType = InspectTaskType.load();
    m_host.Panes().ShowPage(taskType);
    m_host.Panes().ShowInspecting();
    m_host.Panes().ResetColumns(taskType, &m_store);
    m_host.Panes().LockButtons(true);
    m_context.mainWindow = m_host.MainWindow();
    m_context.resultCode = 0;
    m_context.cycleOk = 0;
    m_context.store = &m_store;
    SetScriptTraceReceiver(m_context.mainWindow);
    m_host.SetWorkMode(-5, -1);  // before the worker exists: the views' type is no longer written once it runs
    // Mail alerts start only when the account loads.
    if (m_alerts.LoadAccount(m_context.mainWindow))
        m_alerts.Start();
    // StartThreads unwinds the whole run itself through OnStopRun on failure.
    if (!StartThreads(sights))
        return false;
    // A manual trigger run opens its first prompt here; later prompts follow each done message.
    if (TriggerType.load() == 0)
        PromptManualTrigger();
    return true;
}

void RunControl::PrepareWorkerContext()
{
    m_context.sightCount = static_cast<int>(m_host.AllSights().size());
    m_context.currentFrameOnly = GetCommonProfileInt(QStringLiteral("show_current_frame_only"), 0);
    m_context.counterLimit = GetMaxImageCount();
    m_context.imageFolder = GetLogImageFolder();
    // A 14-digit yyyyMMddHHmmss timestamp taken once per run and used as the image file prefix.
    m_context.filePrefix = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    m_context.extension = GetLogImageExtension();
    m_context.frameInfoMode = GetShowFrameInfo();
    m_context.imageCounter = 0;
    m_context.singleSight = GetSingleSightRun();
    // An existing scratch image is reused; OnStopRun destroys it and resets the pointer.
    if (!m_context.scratchImage)
        m_context.scratchImage = zkCreateImage(24, kScratchWidth, kScratchHeight);
    ScriptFrameImage = m_context.scratchImage;
    SystemStatus = 1;
}

bool RunControl::StartThreads(const std::vector<RunSight>& sights)
{
    PrepareWorkerContext();
    m_runSights = sights;
    m_cycle = std::make_unique<InspectionCycle>(m_context, sights, m_engine);
    // The serial is raised before RunState becomes 2, so done messages and prompt answers carrying
    // an earlier serial are dropped.
    ++m_context.runSerial;
    RunState = 2;
    // Clears a trigger left set by the previous run so the first cycle waits for a new one.
    m_trigger.Reset();
    InspectionWorker::Links links;
    links.context = &m_context;
    links.cycle = m_cycle.get();
    links.engine = &m_engine;
    links.trigger = &m_trigger;
    links.running = [] { return RunState.load() == 2; };
    // Startup event mode is on when the profile activates it or when the device is kind 3.
    links.startupEventMode = GetActivateStartupEvent() != 0 || m_output->GetCommDeviceType() == 3;
    // Set before the worker starts so zol_* calls from its first script pass are honoured.
    m_workerRunning = true;
    bool started = m_worker.Start(std::move(links));
    const int triggerType = TriggerType.load();
    // Only external (1) and timed (2) triggering get a trigger thread; manual (0) uses the prompt
    // instead.
    if (started && (triggerType == 1 || triggerType == 2)) {
        m_resultDone.Reset();
        started = m_triggerThread.Start(MakeTriggerSource(), *this);
    }
    if (!started) {
        PostLog(-1, QStringLiteral("检测线程启动失败"));
        // RunState is already 2 here, so OnStopRun performs the full unwinding including
        // CloseInspection.
        OnStopRun();
    }
    return started;
}

std::unique_ptr<TriggerSource> RunControl::MakeTriggerSource()
{
    // The timed period comes from the frequency and is measured on the injected clock.
    if (TriggerType.load() == 2)
        return std::make_unique<TimedTrigger>(TimedTrigger::PeriodForFrequency(AutoTriggerFrequency.load()), *m_clock);
    return m_output->MakeTriggerSource();  // external: the device's own; with none the thread ends at once
}

void RunControl::OnStopRun()
{
    if (RunState.load() == 0)
        return;
    // exchange reads the previous state and clears it in one step; the previous value decides the
    // inspection-only steps below.
    const int previous = RunState.exchange(0);
    // The prompt is closed first; its callback also checks RunState, which is now 0.
    if (TriggerPromptHost* prompt = CurrentTriggerPromptHost(); prompt && prompt->IsOpen())
        prompt->Close();
    // Running() is now false, so the trigger thread ends and is joined before the worker.
    m_triggerThread.Join();
    if (previous == 2) {
        // Only an inspection run raises ScriptStopping and halts the motion platform, both before
        // the worker is joined.
        ScriptStopping = 1;
        m_output->StopMotion();
    }
    m_worker.Join();
    m_workerRunning = false;
    m_alerts.Uninit();  // after the worker: no script queues a mail any more
    ScriptFrameImage = nullptr;
    // The scratch image is destroyed only after the worker, which used it through
    // ScriptFrameImage, has been joined.
    zkDestroyImage(m_context.scratchImage);
    m_context.scratchImage = nullptr;
    // The cycle is released after m_workerRunning is cleared, so the zol_* methods no longer reach
    // it.
    m_cycle.reset();
    ClearCompensation(m_host.AllSights());  // before the views redraw: the tools stand where they were placed
    m_host.StopSights();
    m_host.Panes().ShowIdle();
    m_host.Panes().ShowPage(-1);
    // A monitor run never opened the device, store or engine, so only an inspection run closes
    // them.
    if (previous == 2)
        CloseInspection();
    m_host.Panes().LockButtons(false);
    m_runSights.clear();
}

void RunControl::PromptManualTrigger()
{
    TriggerPromptHost* prompt = CurrentTriggerPromptHost();
    // Returns when no prompt host exists or the run is not an inspection run.
    if (!prompt || RunState.load() != 2)
        return;  // without a prompt a manual run waits for its stop
    TriggerPromptRequest request;
    request.notifyWindow = m_host.MainWindow();
    request.taskType = InspectTaskType.load();
    const std::uint64_t serial = m_context.runSerial;
    // The captured serial makes an answer from an earlier run's prompt do nothing; Yes fires one
    // cycle, No stops the run.
    prompt->Open(request, [this, serial](bool next) {
        if (RunState.load() != 2 || serial != m_context.runSerial)
            return;
        if (next)
            m_trigger.Set();
        else
            OnStopRun();
    });
}

void RunControl::PushImages(int verdict)
{
    const bool windowPrint = GetCopySightWindowForLog() != 0;
    for (const RunSight& sight : m_runSights) {
        // Without window printing a 1x1 image is created for CopyCurrentFrame to fill; it is
        // pushed only when creation and copy succeed, and destroyed in every case.
        ZkImage image = windowPrint ? sight.view->GetWindowPrint() : zkCreateImage(24, 1, 1);
        if (image && (windowPrint || sight.view->CopyCurrentFrame(image)))
            m_host.Panes().PushImage(image, verdict);
        zkDestroyImage(image);
    }
}

void RunControl::OnInspectDone(CAppMessageEvent* message)
{
    const auto* payload = dynamic_cast<const InspectDonePayload*>(message->Payload());
    // Dropped when idle, when the payload is not a done payload, or when it belongs to an earlier
    // run.
    if (RunState.load() == 0 || !payload || payload->serial != m_context.runSerial)
        return;
    int verdict = 0;
    // The verdict stays 0 unless the store's category is 1; then "good" equal to "true" gives 1
    // and anything else 2.
    if (m_store.GetCategory() == 1)
        verdict = m_store.GetValueText("good", -1) == "true" ? 1 : 2;
    for (const RunSight& sight : m_runSights)  // an aligning sight already shows its aligned image
        if ((sight.IsMockgrab() || m_context.currentFrameOnly) && !InspectionCycle::AlignsImage(sight))
            sight.image->Feed(sight.view, 0);
    // A nonzero WParam updates the result, readings, records and image panes; zero only redraws
    // the views.
    if (message->WParam() != 0) {
        m_host.Panes().UpdateResult(&m_store);
        m_host.Panes().UpdateReadingValues();
        m_host.Panes().AddRecord(&m_store);
        PushImages(verdict);
    }
    m_host.RefreshViews(m_runSights);
    // Manual runs write the device here and prompt again; external and timed runs release the
    // trigger thread waiting in WaitResultDone.
    switch (TriggerType.load()) {
    case 0:
        m_output->Write(m_context, true);
        PromptManualTrigger();
        break;
    case 1:
    case 2: m_resultDone.Set(); break;
    default: break;
    }
}

bool RunControl::Running() const { return RunState.load() == 2; }

void RunControl::Fire() { m_trigger.Set(); }

bool RunControl::WaitResultDone(std::chrono::milliseconds slice)
{
    // A timed-out wait returns false; a signalled one resets the event, so each result must be
    // signalled again.
    if (!m_resultDone.Wait(slice))
        return false;
    m_resultDone.Reset();
    return true;
}

void RunControl::ZolSnapshot()
{
    // Acts only while the worker runs and a cycle exists; otherwise the script's call does
    // nothing.
    if (m_workerRunning.load() && m_cycle)
        m_cycle->SnapshotSights();
}

void RunControl::ZolInspect()
{
    if (m_workerRunning.load() && m_cycle)
        m_cycle->InspectSights(false, false);
}

void RunControl::ZolRefresh()
{
    if (m_workerRunning.load() && m_cycle)
        m_cycle->RefreshSightMarks();
}
