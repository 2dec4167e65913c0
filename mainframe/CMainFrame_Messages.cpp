// The main window's handlers of the program's posted and sent messages.
#include "CMainFrame.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "CPageOutput.h"
#include "CPickBox.h"
#include "CSightView.h"
#include "CPaneOutput.h"
#include "CPaneReading.h"
#include "CPaneRecord.h"
#include "CPaneReport.h"
#include "LogLine.h"
#include "PlotViewer.h"
#include "ScriptGlobals.h"
#include "SharedHelpers.h"

#include <QThread>


// Program messages go to OnAppMessage; any other custom event goes to the base class.
void CMainFrame::customEvent(QEvent* event)
{
    if (auto* message = dynamic_cast<CAppMessageEvent*>(event)) {
        OnAppMessage(message);
        return;
    }
    QMainWindow::customEvent(event);
}

void CMainFrame::OnAppMessage(CAppMessageEvent* message)
{
    // Each case hands the message to its handler; handlers that take a payload become its owner.
    switch (message->Message()) {
    case MsgLogLine: OnLogLine(message); break;
    case MsgUndoLastResult: OnUndoLastResult(message); break;
    case MsgCursorPixel: OnCursorPixel(message); break;
    case MsgShowPlotViewer: OnShowPlotViewer(message); break;
    case MsgSightElementsChanged: OnSightElementsChanged(message); break;
    case MsgElementAdded: OnElementAdded(message); break;
    case MsgElementsRemoving: OnElementsRemoving(message); break;
    case MsgReadingsChanged: OnReadingsChanged(message); break;
    case MsgNewImageSight: OnNewImageSight(message); break;
    case MsgThumbnailPicked: OnThumbnailPicked(message); break;
    case MsgFrameGrabbed: OnFrameGrabbed(message); break;
    case MsgInspectDone: OnInspectDone(message); break;
    case MsgMotionCommError: OnMotionCommError(message); break;
    case MsgMotionEmergency: OnMotionEmergency(message); break;
    case MsgMotionPaused: OnMotionPaused(message); break;
    default: break;  // messages for other windows that reached this one are dropped with their payload
    }
}

void CMainFrame::OnLogLine(CAppMessageEvent* message)
{
    Q_ASSERT(QThread::currentThread() == thread());  // posted events run on the receiver's thread
    const std::unique_ptr<MessagePayload> payload = message->TakePayload();
    // A payload of another type is freed without being logged.
    const auto* line = dynamic_cast<const LogLine*>(payload.get());
    if (!line) {
        qWarning("MsgLogLine without a log line");
        return;
    }
    m_outputPane->LogPage()->AddLine(line->level, line->text);
}

void CMainFrame::OnShowPlotViewer(CAppMessageEvent* m)
{
    auto* box = reinterpret_cast<CPickBox*>(m->WParam());
    auto* view = reinterpret_cast<CSightView*>(m->LParam());
    if (!box || !view || view->m_openAnalysis == 0 || box != view->GetPickBox(1))
        return;  // only the ROI-analysis box opens one, and only when the sight asks for it
    // The plot covers the pick box's selected rectangle.
    zolShowPlotViewer(view, PlotWindowName(view->GetName(), 0x20001), box->GetSeledRect(), 0);
}

void CMainFrame::OnUndoLastResult(CAppMessageEvent*)
{
    if (RunState.load() != 2)
        return;  // only an inspection run has results to take back
    // The last record is undone before the last report result, both through AppVars.
    m_recordPane->UndoLastRecord(&AppVars);
    m_reportPane->UndoResult(&AppVars);
}

void CMainFrame::OnSightElementsChanged(CAppMessageEvent* message)
{
    Q_ASSERT(message->WParam());
    // A zero WParam leaves the reading pane as it is.
    if (message->WParam())
        m_readingPane->Refresh();
}

void CMainFrame::OnReadingsChanged(CAppMessageEvent*)
{
    // New readings count as a change to the project.
    m_readingPane->UpdateReadingValues();
    ProjectModified = true;
}
