// The main window's side of the run: sights, cameras, views and panes.
#include "MainFrameRunHost.h"

#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CSightView.h"
#include "SightRegistry.h"

namespace {

RunSight RunSightOf(CChildFrame* frame, int index)
{
    // The index is the sight's slot in the registry, which FrameOf uses later to find the frame
    // again.
    RunSight sight;
    sight.index = index;
    sight.name = frame->GetSightName();
    sight.module = frame->GetModuleName();
    sight.view = frame->GetSightView();
    sight.image = &frame->Image();
    sight.camera = frame->GetCamera();
    // Taken once here, so the callback keeps the mock-grab flag the sight had when this record was
    // made.
    const bool mockgrab = sight.IsMockgrab();
    sight.updatePixelBarText = [frame, mockgrab](int frameInfoMode) {
        // queued on the frame: dropped with it, and run on the GUI thread that owns the view
        QMetaObject::invokeMethod(
            frame, [frame, frameInfoMode, mockgrab] { frame->UpdatePixelBarText(frameInfoMode, mockgrab); },
            Qt::QueuedConnection);
    };
    return sight;
}

CChildFrame* FrameOf(const RunSight& sight)
{
    // The frame is looked up again by index, so a record that outlives its sight gets whatever
    // frame now holds that slot, or null when there is no registry.
    SightRegistry* sights = Sights();
    return sights ? sights->GetSight(sight.index) : nullptr;
}

void ShowPixelBar(CSightView* view, int frameInfoMode)
{
    // Any positive frame info mode shows the bar; zero or a negative mode hides it.
    view->SetPixelBarVisible(frameInfoMode > 0 ? 1 : 0, 0);
}

}  // namespace

QObject* MainFrameRunHost::MainWindow() { return &m_frame; }

std::optional<RunSight> MainFrameRunHost::ActiveSight()
{
    auto* active = qobject_cast<CChildFrame*>(m_frame.ActiveSight());
    SightRegistry* sights = Sights();
    if (!active || !sights)
        return std::nullopt;
    // The active window counts only when the registry holds it; its slot gives the index, and a
    // window outside the registry yields nullopt.
    for (int i = 0; i < sights->GetSightCount(); ++i)
        if (sights->GetSight(i) == active)
            return RunSightOf(active, i);
    return std::nullopt;
}

std::vector<RunSight> MainFrameRunHost::AllSights()
{
    std::vector<RunSight> all;
    if (SightRegistry* sights = Sights())
        for (int i = 0; i < sights->GetSightCount(); ++i)
            if (CChildFrame* frame = sights->GetSight(i))
                all.push_back(RunSightOf(frame, i));
    return all;
}

bool MainFrameRunHost::StartCamera(const RunSight& sight, int mode)
{
    CChildFrame* frame = FrameOf(sight);
    // False when the frame is gone, has no camera, or its start call returns zero.
    return frame && frame->GetCamera() && frame->StartCamera(mode) != 0;
}

void MainFrameRunHost::PrepareMonitorSight(const RunSight& sight, int frameInfoMode)
{
    ShowPixelBar(sight.view, frameInfoMode);
    // Only modes 1 and 2 set the bar type; mode 2 also clears the bar's text.
    if (frameInfoMode == 1 || frameInfoMode == 2)
        sight.view->SetPixelBarType(frameInfoMode);
    if (frameInfoMode == 2)
        sight.view->SetPixelBarText(std::string());
    sight.view->Refresh(ZRF_FULL);
}

void MainFrameRunHost::PrepareInspectionSight(const RunSight& sight, int frameInfoMode)
{
    // The view type is set and the display list rebuilt only when the view is not already of type
    // -5, so repeated calls keep the existing list.
    if (sight.view->GetViewType() != -5) {
        sight.view->SetViewType(-5, 0);
        sight.view->RebuildDisplayList(true);
    }
    ShowPixelBar(sight.view, frameInfoMode);
    // Unlike the queued callback, this updates the text at once, using the mock-grab flag of the
    // given record.
    if (CChildFrame* frame = FrameOf(sight); frame && frameInfoMode > 0)
        frame->UpdatePixelBarText(frameInfoMode, sight.IsMockgrab());
    sight.view->Refresh(ZRF_FULL);
}

void MainFrameRunHost::StopSights()
{
    SightRegistry* sights = Sights();
    if (!sights)
        return;
    for (int i = 0; i < sights->GetSightCount(); ++i) {
        CChildFrame* frame = sights->GetSight(i);
        CSightView* view = frame ? frame->GetSightView() : nullptr;
        if (!view)
            continue;
        // A visible bar is hidden and its type put back to 2; views whose bar is already hidden
        // keep their type.
        if (view->IsPixelBarVisible()) {
            view->SetPixelBarVisible(0, 0);
            view->SetPixelBarType(2);
        }
        // Frames without a view were skipped above, so their cameras are not stopped here.
        frame->StopCamera(false);
        view->Refresh(ZRF_FULL);
    }
}

void MainFrameRunHost::SetWorkMode(int mode, int rulerType) { m_frame.SetWorkMode(mode, rulerType); }

void MainFrameRunHost::RefreshViews(const std::vector<RunSight>& sights)
{
    for (const RunSight& sight : sights)
        sight.view->Refresh(ZRF_FULL);
}

RunPanes& MainFrameRunHost::Panes() { return m_frame.Panes(); }
