// The start-up and closing steps the application object drives: menu customisation, the tool-window
// state kept over restarts, the toolbar chooser and the start-up notice.
#include "CMainFrame.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "CDlgDouknow.h"
#include "CDlgShowBars.h"
#include "CMyToolBar.h"
#include "CPaneNavigate.h"
#include "CPaneOutput.h"
#include "CPaneReading.h"
#include "CPaneRecord.h"
#include "CPaneReport.h"
#include "MenuCustomisation.h"
#include "ProfileKeys.h"
#include "RunPanes.h"
#include "Settings.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <algorithm>
#include <iterator>

using namespace ProfileKeys;

namespace {

enum Bar { General, Edit, RunBar, Tools, Locating, Measure, Marks, View };

// The work modes a sight can be put in; anything else (the -200 of a window whose start-up never
// chose a mode, a hand-edited file) is neither saved nor restored.
bool IsValidWorkMode(int mode)
{
    static const int kModes[] = {-5, -4, -3, -2, -1, 3, 7};
    return std::find(std::begin(kModes), std::end(kModes), mode) != std::end(kModes);
}

}  // namespace

std::vector<std::pair<const ProfileKey*, QWidget*>> CMainFrame::ToolWindows() const
{
    auto bar = [this](int index) -> QWidget* {
        return index < static_cast<int>(m_toolBars.size()) ? m_toolBars[static_cast<size_t>(index)] : nullptr;
    };
    return {
        {&kSightNavigatorVisible, m_navigator}, {&kInspectPanelVisible, m_reportPane},
        {&kOutputPanelVisible, m_outputPane},   {&kMvoperatorBarVisible, bar(Tools)},
        {&kMvlocaterBarVisible, bar(Locating)}, {&kIndicaterBarVisible, bar(Marks)},
        {&kAppStatusBarVisible, statusBar()},   {&kCommonToolBarVisible, bar(General)},
        {&kPlayBarVisible, bar(RunBar)},           {&kControlEditBarVisible, bar(Edit)},
        {&kSightViewBarVisible, bar(View)},     {&kEasyGaugeBarVisible, bar(Measure)},
    };
}

void CMainFrame::ApplyMenuCustomisation()
{
    // positions count what the operator sees: the one menu bar holds the items of both the
    // no-sight and the sight menus, and the sight count decides which of them show
    UpdateCommandUi();
    auto shown = [](const QList<QAction*>& actions) {
        QList<QAction*> visible;
        for (QAction* action : actions)
            if (action->isVisible())
                visible.push_back(action);
        return visible;
    };
    QMenuBar* bar = menuBar();
    for (const char* key : ShowMenuKeyOrder()) {
        const QString value = ProfileReadText(QString::fromLatin1(kShowMenu), QString::fromLatin1(key), QString());
        const ShowMenuRule rule = ParseShowMenuValue(value);
        if (rule.kind == ShowMenuRule::Kind::None)
            continue;
        const QList<QAction*> menus = shown(bar->actions());
        QAction* top = rule.position >= 0 && rule.position < menus.size() ? menus[rule.position] : nullptr;
        if (rule.kind == ShowMenuRule::Kind::RemoveMenu) {
            if (top)
                bar->removeAction(top);
            continue;
        }
        QMenu* submenu = top ? top->menu() : nullptr;
        if (!submenu) {
            PostLog(0, QStringLiteral("[SHOWMENU] %1=%2: no menu at position %3")
                           .arg(QLatin1String(key), value.trimmed())
                           .arg(rule.position));
            continue;
        }
        for (int item : rule.items) {
            const QList<QAction*> items = shown(submenu->actions());
            if (item >= 0 && item < items.size())
                submenu->removeAction(items[item]);
        }
    }
}

void CMainFrame::RestoreToolWindowState()
{
    if (ReadProfileInt(kSaveLogWinsPos) != 0)
        for (const auto& [key, window] : ToolWindows())
            if (window)
                window->setVisible(ReadProfileInt(*key) != 0);
    int mode = ReadProfileInt(kPreviousWorkMode);
    if (!IsValidWorkMode(mode))
        mode = -1;
    const int ruler = ReadProfileInt(kSubWorkMode);
    // a project named on the command line brought its own task type
    if (ProjectFilePath.isEmpty())
        InspectTaskType = ReadProfileInt(kInspectTaskType);
    m_tileType = ReadProfileInt(kSightWinTileType);  // the next resize applies it
    SetWorkMode(mode, ruler);
    Panes().ResetColumns(InspectTaskType.load(), nullptr);
    m_toolWindowStateRestored = true;
}

void CMainFrame::SaveToolWindowState()
{
    if (AppFolder.isEmpty())
        return;  // no program folder, so no settings file to keep the state in
    if (!m_toolWindowStateRestored)
        return;  // closed during start-up: what stands is the built layout, not the operator's
    for (const auto& [key, window] : ToolWindows())
        WriteProfileInt(*key, window && !window->isHidden() ? 1 : 0);
    if (IsValidWorkMode(WorkMode))
        WriteProfileInt(kPreviousWorkMode, WorkMode);
    WriteProfileInt(kSubWorkMode, RulerType);
    WriteProfileInt(kInspectTaskType, InspectTaskType.load());
    WriteProfileInt(kSightWinTileType, m_tileType);
}

void CMainFrame::OnToolbarChooser()
{
    auto bar = [this](int index) -> QWidget* { return m_toolBars[static_cast<size_t>(index)]; };
    const std::pair<QWidget*, const char*> bars[] = {
        {bar(General), "常规栏"},         {bar(Edit), "控件编辑栏"},     {bar(View), "视图栏"},
        {statusBar(), "状态栏"},          {bar(RunBar), "视场运行栏"},      {bar(Tools), "未分类检测算子"},
        {bar(Locating), "定位类算子"},    {bar(Marks), "标记控件"},      {bar(Measure), "手工测量二次元"},
        {m_readingPane, "控件读数"},      {m_recordPane, "检测记录"},
    };
    CDlgShowBars chooser(this);
    int i = 0;
    for (const auto& [window, caption] : bars)
        chooser.m_entries[static_cast<size_t>(i++)] = {window, caption, !window->isHidden()};
    if (chooser.exec() != QDialog::Accepted)
        return;
    for (const ToolbarEntry& entry : chooser.m_entries) {
        if (!entry.caption)
            continue;
        entry.pane->setVisible(entry.visible);
        if (entry.visible)
            entry.pane->raise();
    }
}

void CMainFrame::OpenStartupNotice()
{
    CDlgDouknow notice(this);
    notice.exec();
}
