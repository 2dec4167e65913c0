// The main window's handlers of the program's posted and sent messages.
#include "CMainFrame.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "CPageOutput.h"
#include "CPaneOutput.h"
#include "CPaneReading.h"
#include "CPaneRecord.h"
#include "CPaneReport.h"
#include "LogLine.h"
#include "ScriptGlobals.h"

#include <QThread>

#include <algorithm>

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
    const auto* line = dynamic_cast<const LogLine*>(payload.get());
    if (!line) {
        qWarning("MsgLogLine without a log line");
        return;
    }
    m_outputPane->LogPage()->AddLine(line->level, line->text);
}

namespace {
// Logs once per message number that a message has arrived whose handler is not built yet; some of
// them (cursor, readings) come many times a second and must not flood the log page.
void NotBuiltOnce(std::vector<int>& logged, const CAppMessageEvent* message, const char* handler)
{
    if (std::find(logged.begin(), logged.end(), message->Message()) != logged.end())
        return;
    logged.push_back(message->Message());
    const QString text = QStringLiteral("%1: not built yet").arg(QLatin1String(handler));
    if (!PostLog(0, text))
        qWarning("%s", qPrintable(text));
}
} // namespace

void CMainFrame::OnShowPlotViewer(CAppMessageEvent* m) { NotBuiltOnce(m_unbuiltMessagesLogged, m, "OnShowPlotViewer"); }

void CMainFrame::OnUndoLastResult(CAppMessageEvent*)
{
    if (RunState.load() != 2)
        return;  // only an inspection run has results to take back
    m_recordPane->UndoLastRecord(&AppVars);
    m_reportPane->UndoResult(&AppVars);
}

void CMainFrame::OnSightElementsChanged(CAppMessageEvent* message)
{
    Q_ASSERT(message->WParam());
    if (message->WParam())
        m_readingPane->Refresh();
}

void CMainFrame::OnReadingsChanged(CAppMessageEvent*)
{
    m_readingPane->UpdateReadingValues();
    ProjectModified = true;
}
