// Shared fixtures of the run tests: a Mockgrab sight without a window, a recording host and panes.
#pragma once

#include "../camera/CameraTestSupport.h"

#include "AppMessages.h"
#include "CSightView.h"
#include "LogLine.h"
#include "RunControlHost.h"
#include "RunPanes.h"
#include "SightImage.h"
#include "ZcbCameraPtr.h"
#include "ZkImageRec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <functional>
#include <vector>

/// One call of the run's panes, with the first byte of a pushed image.
struct PaneCall {
    // The name of the pane method that was called.
    QString what;
    // The task type, the lock flag as 0 or 1, or a pushed image's verdict; 0 for calls without an
    // argument.
    int value = 0;
    // Stays -1 for every call but PushImage.
    int firstByte = -1;
};

// Each override only appends a PaneCall, so a test can read back which pane calls the run made and
// in what order.
class RecordingPanes : public RunPanes {
public:
    void ClearInspectionImages() override { calls.push_back({QStringLiteral("ClearInspectionImages")}); }
    void ClearThumbnails() override { calls.push_back({QStringLiteral("ClearThumbnails")}); }
    void ShowPage(int taskType) override { calls.push_back({QStringLiteral("ShowPage"), taskType}); }
    void ShowInspecting() override { calls.push_back({QStringLiteral("ShowInspecting")}); }
    void ShowIdle() override { calls.push_back({QStringLiteral("ShowIdle")}); }
    void ResetColumns(int taskType, CAppVarsManager*) override { calls.push_back({QStringLiteral("ResetColumns"), taskType}); }
    void LockButtons(bool running) override { calls.push_back({QStringLiteral("LockButtons"), running ? 1 : 0}); }
    void UpdateResult(CAppVarsManager*) override { calls.push_back({QStringLiteral("UpdateResult")}); }
    void UpdateReadingValues() override { calls.push_back({QStringLiteral("UpdateReadingValues")}); }
    void AddRecord(CAppVarsManager*) override { calls.push_back({QStringLiteral("AddRecord")}); }
    void PushImage(ZkImage image, int verdict) override
    {
        // Only the image's first byte is kept, taken at the call.
        calls.push_back({QStringLiteral("PushImage"), verdict, FirstByte(image)});
    }
    // Matching calls, in the order they were made.
    std::vector<PaneCall> Named(const QString& what) const
    {
        std::vector<PaneCall> found;
        for (const PaneCall& call : calls)
            if (call.what == what)
                found.push_back(call);
        return found;
    }
    QStringList Names() const
    {
        QStringList names;
        for (const PaneCall& call : calls)
            names << call.what;
        return names;
    }
    std::vector<PaneCall> calls;
};

/// Receives what the run posts to its main window: log lines are kept, MsgInspectDone is handed on.
class RunReceiver : public QObject {
public:
    // Called for each MsgInspectDone, after it is counted and its WParam stored.
    std::function<void(CAppMessageEvent*)> onInspectDone;
    QStringList lines;
    int doneCount = 0;
    std::vector<int> doneOk;

    bool HasLine(const QString& part) const
    {
        for (const QString& line : lines)
            if (line.contains(part))
                return true;
        return false;
    }

protected:
    // Events other than CAppMessageEvent are dropped, as are log messages whose payload is not a
    // LogLine and any other message.
    void customEvent(QEvent* event) override
    {
        auto* message = dynamic_cast<CAppMessageEvent*>(event);
        if (!message)
            return;
        if (message->Message() == MsgLogLine) {
            if (const auto* line = dynamic_cast<const LogLine*>(message->Payload()))
                lines << line->text;
        } else if (message->Message() == MsgInspectDone) {
            ++doneCount;
            doneOk.push_back(static_cast<int>(message->WParam()));
            if (onInspectDone)
                onInspectDone(message);
        }
    }
};

/// A sight without a window: a real sight model and sight image over a Mockgrab camera on the
/// program folder's images, which the host starts triggered (or free-running, to fail the shot).
class FakeRunHost : public RunControlHost {
public:
    FakeRunHost(const QString& folder, RunReceiver& receiver) : m_receiver(receiver)
    {
        // The Mockgrab module reads images from the folder given after "path::"; a camera that is
        // not created stays null and is not opened.
        const QString source = QStringLiteral("path::") + folder;
        camera = ZcbCreateCamera("cameras/Mockgrab", source.toUtf8().constData(), ZCB_CREATE_SIGHT);
        if (camera)
            zcbOpen(camera.get(), 0, nullptr);
        image.Reset(RIT_GRAY, 8, 6);
        view.SetName(QStringLiteral("sight1"));
        // The one RunSight points at this host's view, image and camera, so these must outlive any
        // copy of it the run keeps.
        sight.index = 0;
        sight.name = view.GetName();
        sight.module = QStringLiteral("Mockgrab");
        sight.view = &view;
        sight.image = &image;
        sight.camera = camera.get();
    }
    ~FakeRunHost() override
    {
        if (camera)
            zcbStop(camera.get());
    }

    QObject* MainWindow() override { return &m_receiver; }
    std::optional<RunSight> ActiveSight() override
    {
        // Setting hasActive to false makes the host report no active sight.
        return hasActive ? std::optional<RunSight>(sight) : std::nullopt;
    }
    std::vector<RunSight> AllSights() override { return {sight}; }
    // Mode 2 without freeRunning sets trigger type 0 and starts with 1; any other mode, or
    // freeRunning, sets -1 and starts with 0; failCameraStart returns false after counting the
    // attempt.
    bool StartCamera(const RunSight&, int mode) override
    {
        ++cameraStarts;
        if (failCameraStart)
            return false;
        const bool triggered = mode == 2 && !freeRunning;
        zcbSetTriggerType(camera.get(), triggered ? 0 : -1);
        return zcbStart(camera.get(), triggered ? 1 : 0) != 0;
    }
    void PrepareMonitorSight(const RunSight&, int) override {}
    void PrepareInspectionSight(const RunSight&, int) override { view.SetViewType(-5, 0); }
    void StopSights() override
    {
        // The stop is counted and the hook run before the camera is stopped.
        ++stops;
        if (onStopSights)
            onStopSights();
        zcbStop(camera.get());
    }
    void SetWorkMode(int mode, int) override { workMode = mode; }
    void RefreshViews(const std::vector<RunSight>&) override {}
    RunPanes& Panes() override { return panes; }

    ZcbCameraPtr camera;
    SightImage image;
    CSightView view;
    RunSight sight;
    RecordingPanes panes;
    bool hasActive = true;
    bool failCameraStart = false;
    bool freeRunning = false;
    int cameraStarts = 0;
    int stops = 0;
    std::function<void()> onStopSights;  // called as the stop reaches the sights, after the worker ended
    // Stays -200 until SetWorkMode stores a mode.
    int workMode = -200;

private:
    RunReceiver& m_receiver;
};

/// Processes events until the condition holds; false after `ms` (a generous bound: only a hang
/// reaches it).
template <typename Condition>
bool ProcessUntil(Condition condition, int ms = 20000)
{
    // The condition is checked before each pass, so one that already holds returns true at once;
    // each pass processes events for up to 10 ms, so the deadline can be overrun by about one
    // pass.
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
