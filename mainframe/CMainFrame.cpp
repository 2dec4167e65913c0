// The main window: creation, title, status texts, the one-second timer, resizing and closing.
#include "CMainFrame.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "CChildFrame.h"
#include "CClarityCtrl.h"
#include "CLabelUrl.h"
#include "CSightView.h"
#include "MainFramePanes.h"
#include "MainFrameRunHost.h"
#include "MainFrameScriptHost.h"
#include "CPageCalcElem2.h"
#include "CommandTable.h"
#include "RunControl.h"
#include "FrameTexts.h"
#include "StatusBarLayout.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

namespace {
constexpr int kTimerPeriodMs = 1000;
} // namespace

// The icons live in this static library; a static library's resources must be registered by hand.
static void InitIconResources()
{
    Q_INIT_RESOURCE(icons);
}

CMainFrame::CMainFrame()
{
    InitIconResources();
    SetMainWindowReceiver(this);
}

CMainFrame::~CMainFrame()
{
    StopRunForClosing();  // the run's threads end before anything they post to goes
    if (m_calculator)
        m_calculator->SetHost(nullptr);  // the host goes with this window's members, the page after them
    if (m_timer)
        m_timer->stop();
    // the MDI area dies with the children after this body; its last activation signals must not
    // reach a window that is already half gone
    if (m_mdiArea)
        disconnect(m_mdiArea, nullptr, this, nullptr);
    // the sights go while the panes that follow them still stand
    delete m_mdiArea;
    m_mdiArea = nullptr;
    SetMainWindowReceiver(nullptr);
}

bool CMainFrame::LoadFrame()
{
    if (!OnCreate())
        return false;
    // maximised; the normal size fills the screen too, for displays without a window manager
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

bool CMainFrame::OnCreate()
{
    setObjectName(QStringLiteral("CMainFrame"));
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdiArea);
    CreateCommands();
    if (!CreateToolBars())
        return false;
    if (!CreateDockingWindows()) {
        qWarning("未能创建停靠窗口");
        return false;
    }
    if (!CreateStatusBar())
        return false;
    DockPanesAndBars();
    CreateMenus();
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] {
        RefreshCaption();
        UpdateCommandUi();
    });
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CMainFrame::OnTimer);
    m_timer->start(kTimerPeriodMs);
    UpdateTitle(QString());
    UpdateCommandUi();
    m_created = true;
    return true;
}

void CMainFrame::UpdateTitle(const QString& fileTitle)
{
    m_title = MakeFrameTitle(AppName, AppVersion, fileTitle);
    RefreshCaption();
}

void CMainFrame::RefreshCaption()
{
    const QMdiSubWindow* sight = m_mdiArea ? m_mdiArea->currentSubWindow() : nullptr;
    setWindowTitle(sight ? MakeFrameCaption(m_title, sight->windowTitle(), sight->isMaximized()) : m_title);
}

void CMainFrame::SetStatusText(int pane, const QString& text)
{
    if (pane < 0 || pane >= static_cast<int>(m_statusPanes.size()))
        return;
    m_statusPanes[pane]->setText(text);
    m_statusPanes[pane]->repaint();
}

QString CMainFrame::StatusText(int pane) const
{
    if (pane < 0 || pane >= static_cast<int>(m_statusPanes.size()))
        return QString();
    return m_statusPanes[pane]->text();
}

QMdiSubWindow* CMainFrame::ActiveSight() const
{
    // currentSubWindow, not activeSubWindow: the latter is null whenever the main window lacks focus
    return m_mdiArea ? m_mdiArea->currentSubWindow() : nullptr;
}

int CMainFrame::SightCount() const
{
    return m_mdiArea ? static_cast<int>(m_mdiArea->subWindowList().size()) : 0;
}

void CMainFrame::OnTimer()
{
    auto* sight = qobject_cast<CChildFrame*>(ActiveSight());
    if (sight && sight->IsRunning()) {
        if (ZcbCamera camera = sight->GetCamera())
            SetStatusText(4, FrameRateText(zcbGetFrameRate(camera)));
        if (sight->GetSightView()->IsClarityCtrlVisible())
            SetStatusText(5, ClarityText(sight->GetClarityCtrl()->GetCurValue()));
    }
    // toolbar buttons follow state that changes without a command (runs, sights, focus)
    UpdateCommandUi();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    LayoutStatusBar();
    if (m_created)
        ApplyTileType();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    m_created = false;
    OnStopRun();
    SaveToolWindowState();
    if (!m_noQuestions && !AskSaveProject() && !m_noQuestions) {
        // the user asked to save and it failed: closing now would lose the project
        m_created = true;
        event->ignore();
        return;
    }
    if (m_noQuestions)
        WriteRecoveryCopy();  // nobody can be asked: keep the design rather than lose it
    m_closeAccepted = true;
    if (m_timer)
        m_timer->stop();
    qDebug("Enter CMainFrame  OnDestroy");
    event->accept();
}
