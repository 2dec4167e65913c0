// The main window's run pane forwards.
#include "MainFramePanes.h"

#include "CInspectImageListView.h"
#include "CMainFrame.h"
#include "CPageInspectImagelist.h"
#include "CPageThumbImage.h"
#include "CPaneOutput.h"
#include "CPaneReading.h"
#include "CPaneRecord.h"
#include "CPaneReport.h"

// Each forward looks its pane up through the frame at call time and keeps no pane pointer of its
// own; the frame is held by reference, so it must outlive this object.
void MainFramePanes::ClearInspectionImages() { m_frame.OutputPane()->InspectImagePage()->ClearImages(); }
void MainFramePanes::ClearThumbnails() { m_frame.OutputPane()->ThumbPage()->ClearImages(); }
void MainFramePanes::ShowPage(int taskType) { m_frame.ReportPane()->ShowPage(taskType); }
void MainFramePanes::ShowInspecting() { m_frame.ReportPane()->ShowInspecting(); }
void MainFramePanes::ShowIdle() { m_frame.ReportPane()->ShowIdle(); }
// The store pointer is passed on unchanged; this class neither reads nor owns it.
void MainFramePanes::ResetColumns(int taskType, CAppVarsManager* store) { m_frame.RecordPane()->ResetColumns(taskType, store); }
void MainFramePanes::ClearView() { m_frame.ReadingPane()->ClearView(); }
void MainFramePanes::Refresh() { m_frame.ReadingPane()->Refresh(); }
void MainFramePanes::LockButtons(bool running) { m_frame.RecordPane()->LockButtons(running); }
void MainFramePanes::UpdateResult(CAppVarsManager* store) { m_frame.ReportPane()->UpdateResult(store); }
void MainFramePanes::UpdateReadingValues() { m_frame.ReadingPane()->UpdateReadingValues(); }
void MainFramePanes::AddRecord(CAppVarsManager* store) { m_frame.RecordPane()->AddRecord(store); }
// The image and its verdict go, as given, to the strip of the output pane's inspection image page.
void MainFramePanes::PushImage(ZkImage image, int verdict) { m_frame.OutputPane()->InspectImagePage()->Strip()->PushImage(image, verdict); }
