// The main window's dockable panes, the calculator window, their docking and the sight arrangements.
#include "CMainFrame.h"

#include "CChildFrame.h"
#include "CMyToolBar.h"
#include "CPageCalcElem2.h"
#include "CPaneNavigate.h"
#include "CPageThumbImage.h"
#include "CPaneOutput.h"
#include "CPaneReading.h"
#include "CPaneRecord.h"
#include "CPaneReport.h"
#include "CommandTable.h"
#include "MainFrameScriptHost.h"
#include "TileLayout.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

namespace {

// Gives a pane its id, initial and minimum size as the layout of the window expects them.
void SetUpPane(QDockWidget* pane, int id, QSize initial, QSize minimum, Qt::DockWidgetAreas areas)
{
    // The object name carries the pane id, e.g. id 5 gives "pane5".
    pane->setObjectName(QStringLiteral("pane%1").arg(id));
    pane->setProperty("paneId", id);
    pane->setAllowedAreas(areas);
    pane->setMinimumSize(minimum);
    // The size is only a starting size; the dock layout in DockPanesAndBars sets the sizes used
    // once docked.
    pane->resize(initial);
}

} // namespace

// Creates the five panes and the hidden calculator; they are docked later by DockPanesAndBars. If
// the output pane fails OnCreate it returns false, and the calculator and script host are not set
// up.
bool CMainFrame::CreateDockingWindows()
{
    m_navigator = new CPaneNavigate(this);
    SetUpPane(m_navigator, CPaneNavigate::kPaneId, {200, 410}, {200, 416}, Qt::AllDockWidgetAreas);
    m_reportPane = new CPaneReport(this);
    SetUpPane(m_reportPane, CPaneReport::kPaneId, {200, 300}, {200, 200}, Qt::AllDockWidgetAreas);
    m_outputPane = new CPaneOutput(this);
    if (!m_outputPane->OnCreate()) {
        qWarning("未能创建输出窗口");
        return false;
    }
    // The provider asks for the active sight each time it is called; the cast yields null when no
    // active subwindow is a CChildFrame.
    m_outputPane->ThumbPage()->SetActiveSightProvider([this] { return qobject_cast<CChildFrame*>(ActiveSight()); });
    SetUpPane(m_outputPane, CPaneOutput::kPaneId, {302, 116}, {302, 116},
              Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    m_recordPane = new CPaneRecord(this);
    SetUpPane(m_recordPane, CPaneRecord::kPaneId, {200, 200}, {200, 200}, Qt::AllDockWidgetAreas);
    m_readingPane = new CPaneReading(this);
    SetUpPane(m_readingPane, CPaneReading::kPaneId, {200, 200}, {200, 200}, Qt::AllDockWidgetAreas);

    // exists from creation on, hidden until its toggle shows it
    m_calculator = new CPageCalcElem2(this);
    m_calculator->hide();
    // The script host is created only once and is kept if this runs again.
    if (!m_scriptHost)
        m_scriptHost = std::make_unique<MainFrameScriptHost>(*this);
    m_calculator->SetHost(m_scriptHost.get());
    return true;
}

bool CMainFrame::DockPanesAndBars()
{
    // bars in rows: run, general, view / edit, marks, measure / locating, tools
    enum { General, Edit, Run, Tools, Locating, Measure, Marks, View };
    // The enum values are positions in m_toolBars, so they must follow the toolbar table's row
    // order; -1 fills the short last row and is skipped.
    const int rows[][3] = {{Run, General, View}, {Edit, Marks, Measure}, {Locating, Tools, -1}};
    bool firstRow = true;
    for (const auto& row : rows) {
        // A break goes before every row but the first, so the three rows stack top to bottom.
        if (!firstRow)
            addToolBarBreak(Qt::TopToolBarArea);
        firstRow = false;
        for (int bar : row)
            if (bar >= 0)
                addToolBar(Qt::TopToolBarArea, m_toolBars[bar]);
    }

    addDockWidget(Qt::LeftDockWidgetArea, m_navigator);
    addDockWidget(Qt::RightDockWidgetArea, m_reportPane);
    splitDockWidget(m_reportPane, m_readingPane, Qt::Vertical);  // report above readings
    // Readings and records end up as tabs below the report.
    tabifyDockWidget(m_readingPane, m_recordPane);
    m_readingPane->raise();  // readings in front of records
    addDockWidget(Qt::BottomDockWidgetArea, m_outputPane);
    // Sizes are set only after all panes are docked, since resizeDocks works on docked panes.
    resizeDocks({m_navigator, m_reportPane}, {200, 200}, Qt::Horizontal);
    resizeDocks({m_reportPane, m_readingPane}, {300, 200}, Qt::Vertical);
    resizeDocks({m_outputPane}, {116}, Qt::Vertical);
    return true;
}

ScriptPageHost* CMainFrame::ScriptHost() const { return m_scriptHost.get(); }

// A pane value that matches no case leaves window null, so nothing toggles.
void CMainFrame::TogglePane(int pane)
{
    QWidget* window = nullptr;
    switch (static_cast<FramePane>(pane)) {
    case FramePane::Navigator: window = m_navigator; break;
    case FramePane::Report: window = m_reportPane; break;
    case FramePane::Output: window = m_outputPane; break;
    case FramePane::Calculator: window = m_calculator; break;
    }
    if (window)
        window->setVisible(window->isHidden());
}

// RunCommand passes 0 for cascade, 1 for stacked and 2 for side by side; the choice is kept in
// m_tileType so ApplyTileType can lay out the sights again later.
void CMainFrame::ArrangeSights(int tileType)
{
    m_tileType = tileType;
    ApplyTileType();
}

void CMainFrame::ApplyTileType()
{
    if (!m_mdiArea)
        return;
    const auto type = static_cast<SightTiling>(m_tileType);
    const QList<QMdiSubWindow*> sights = m_mdiArea->subWindowList();
    const int count = static_cast<int>(sights.size());
    const QSize area = m_mdiArea->viewport()->size();
    // Qt's own cascade shrinks each window to its size hint, a lone sight to its title bar
    const std::vector<QRect> rects =
        type == SightTiling::Cascade ? CascadeRects(count, area, style()->pixelMetric(QStyle::PM_TitleBarHeight))
                                     : TileRects(count, area, type);
    // Only as many sights as rectangles are placed. showNormal comes first so a maximized or
    // minimized sight takes the new geometry.
    for (size_t i = 0; i < rects.size(); ++i) {
        sights[static_cast<int>(i)]->showNormal();
        sights[static_cast<int>(i)]->setGeometry(rects[i]);
    }
}

void CMainFrame::SingleView()
{
    // Records that no tiling is active and maximizes the active sight only, if there is one.
    m_tileType = static_cast<int>(SightTiling::None);
    if (QMdiSubWindow* sight = ActiveSight())
        sight->showMaximized();
}
