// The main window's commands: actions, menus, routing, enable rules and the handlers of the table.
#include "CMainFrame.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "CChildFrame.h"
#include "CPageCalcElem2.h"
#include "CPaneNavigate.h"
#include "CPaneOutput.h"
#include "CPaneReport.h"
#include "CSightView.h"
#include "SightRegistry.h"
#include "CommandTable.h"
#include "FrameTexts.h"
#include "KeyTable.h"
#include "SightCommands.h"
#include "ToolbarTable.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace {

// Bits of a routed update answer: 1 enabled, 2 has a check state, 4 checked. For example 7 is
// enabled and checked, 3 enabled and unchecked, 1 enabled with the check state left alone.
constexpr int kUiEnabled = 1;
constexpr int kUiHasCheck = 2;
constexpr int kUiChecked = 4;

// The sight menu: top-level menus by position, and the commands each holds (0 = separator, negative =
// a submenu named in kSubmenus).
struct MenuSpec {
    const char* title;
    // A negative item -n names kSubmenus[n-1]; for example -13 opens the thirteenth submenu.
    std::vector<int> items;
};
struct SubmenuSpec {
    const char* title;
    std::vector<int> items;
};

// Menus refer to these submenus by position, so reordering this list changes which submenu each
// menu opens.
const std::vector<SubmenuSpec> kSubmenus = {
    {"手工测量", {33140, 33356, 33146, 33147, 33148, 33149, 33150, 33172, 33151, 33180}},
    {"辅助", {33145, 33295}},
    {"调整Z序", {33220, 33221, 33222, 33223}},
    {"标记控件", {33246, 33247}},
    {"模式识别类", {33058, 33059, 33060, 33061, 33439, 33438, 33314, 33367, 33465}},
    {"物体提取类", {33062, 33157, 33158}},
    {"尺寸测量类", {33067, 33289, 33290, 33291, 33315, 33316}},
    {"条码读取类", {33065, 33066, 33468}},
    {"其它类", {33063, 33064}},
    {"标记", {33052, 33053, 33055, 33056, 33054, 33057, 33463, 33462}},
    {"中心刻度", {32793, 32794, 32795, 32796}},
    {"手工测量单位", {33090, 33091, 33092, 33093, 33095}},
    {"导出", {33390, 33106, 33129, 33281}},
    {"导入", {33414}},
};

// Menus are added to the menu bar in this order.
const std::vector<MenuSpec> kMenus = {
    {"文件(&F)", {57600, 33309, 33113, 32790, 0, 33114, 33307, 0, 32839, 32840, 0, -13, -14, 0, 33189, 0, 32842}},
    {"编辑(&E)", {33107, 33327, 33328, 33244, 0, 33110, 33109, 33359, 33265, 0, -3, -4, 0, 33361, 0, 33248}},
    {"模式(&T)", {33139, -1, 33141, 33183, -2, 0, 33137, 33351, 0, 32841}},
    {"相机(&C)", {32834, 32833, 32836, 33293, 0, 32837, 32828, 0, 33276, 33275, 33135, 33278, 33243}},
    {" 控件(&K)", {-5, -6, -7, -8, -9, 0, -10}},
    {"标定(&J)", {32829, 33086, 33087, 33300, 33369, 33470, 0, -12}},
    {"显示(&V)", {32808, 32807, 32809, 0, 32805, 32810, 32811, 0, -11, 32812, 0, 32830, 33104, 33105}},
    {"助理(&A)", {33411, 31812, 0, 33425, 33427}},
    {"窗口(&W)", {32889, 33284, 33285, 32893, 0, 57650, 57651, 57652, 33371}},
    {"帮助(&H)", {57664, 33353, 33340, 33434, 33433, 0, 33442, 33443, 33444, 33445}},
};

// Menu texts of commands that the sight or the application object handles.
struct RoutedMenuText {
    int id;
    const char* text;
};
// Gives texts to commands that have no row in the frame's command table, so CreateCommands still
// creates an action for each of them.
const RoutedMenuText kRoutedMenuTexts[] = {
    {57600, "新建(&N)"},    {33276, "添加相机"}, {33135, "成像参数"}, {33278, "强制转灰度图"},
    {33243, "空白帧"},      {32840, "保存图像"}, {32839, "打开图像"}, {32828, "录制视频"},
    {33390, "检测程序"},    {33414, "检测程序"},
    // the application's own commands
    {32842, "退出"},        {32841, "设置"},     {33275, "删除当前"},
    {33425, "光源亮度调节"}, {33427, "两轴运动控制"},
    {57664, "关于 &Velto..."}, {33353, "用户操作手册"}, {33340, "主题或示例教程"},
    {33434, "镜头选型简介"}, {33433, "光源选型简介"}, {33442, "在线教程（网络）"},
    {33443, "在线样本图像（网络）"}, {33444, "下载PDF阅读器（网络）"}, {33445, "下载最新帮助文档（网络）"},
    // the sight's calibration commands
    {32829, "2D平面比例"}, {33086, "设置面积基准"}, {33087, "设置长度基准"}, {33300, "检测图像补正"},
    {33369, "手眼标定(九点标定)"}, {33470, "镜头畸变矫正"},
    {32830, "显示清晰度曲线"}, {33104, "显示网格线"}, {33105, "显示坐标尺"},  {33106, "视场图"},
    {33129, "DXF文件"},   {33281, "检测图"}, {33189, "打印视场"},    {31812, "局部视角矫正"},
};
// These two ids share a slot in the first menu; UpdateCommandUi shows only one of them at a time.
constexpr int kCmdFileNewSight = 57600;
constexpr int kCmdNewProject = 33309;

// Takes the part after the last '/', e.g. "A/B/C" gives "C"; a path without '/' is returned whole.
QString MenuItemText(const CommandEntry& entry)
{
    const QString path = QString::fromUtf8(entry.menuPath);
    return path.section(QLatin1Char('/'), -1);
}

// A null target, or one whose meta-object has no method with this exact signature, counts as not
// having it.
bool HasMethod(const QObject* target, const char* signature)
{
    return target && target->metaObject()->indexOfMethod(signature) >= 0;
}

// One routed object's answer to an update query: -1 when it does not handle the command.
int RoutedUpdate(QObject* target, int id)
{
    // Stays -1 when the target lacks the method, so the caller goes on to the next handler.
    int state = -1;
    if (HasMethod(target, "OnUpdateCmdUi(int)"))
        QMetaObject::invokeMethod(target, "OnUpdateCmdUi", Qt::DirectConnection, Q_RETURN_ARG(int, state),
                                  Q_ARG(int, id));
    return state;
}

// A routed object's replacement menu text for a command; empty to keep the action's own.
QString RoutedText(QObject* target, int id)
{
    QString text;
    if (HasMethod(target, "OnUpdateCmdText(int)"))
        QMetaObject::invokeMethod(target, "OnUpdateCmdText", Qt::DirectConnection, Q_RETURN_ARG(QString, text),
                                  Q_ARG(int, id));
    return text;
}

// False both when the target has no OnCmdMsg and when it reports the command as not handled.
bool RoutedCommand(QObject* target, int id)
{
    bool handled = false;
    if (HasMethod(target, "OnCmdMsg(int)"))
        QMetaObject::invokeMethod(target, "OnCmdMsg", Qt::DirectConnection, Q_RETURN_ARG(bool, handled),
                                  Q_ARG(int, id));
    return handled;
}

// Without a check value the action's checkable and checked state are left as they were.
void ApplyUiState(QAction* action, bool enabled, std::optional<bool> checked)
{
    action->setEnabled(enabled);
    if (checked) {
        action->setCheckable(true);
        action->setChecked(*checked);
    }
}

} // namespace

void CMainFrame::CreateCommands()
{
    // Creates each command's action once, on first request, and wires its trigger to
    // ExecuteCommand with that id. The tables below reuse it and only change its texts.
    auto actionFor = [this](int id) {
        QAction*& action = m_actions[id];
        if (!action) {
            action = new QAction(this);
            action->setData(id);
            action->setObjectName(QStringLiteral("command%1").arg(id));
            connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
        }
        return action;
    };
    // The loops run in a fixed order because later tables overwrite earlier texts: routed texts
    // replace table texts, toolbar tooltips set text only when it is still empty, and sight rows
    // always replace the text.
    for (const CommandEntry& entry : MainFrameCommands()) {
        QAction* action = actionFor(entry.id);
        action->setText(MenuItemText(entry));
        action->setStatusTip(action->text());
    }
    for (const RoutedMenuText& routed : kRoutedMenuTexts) {
        QAction* action = actionFor(routed.id);
        action->setText(QString::fromUtf8(routed.text));
        // text() returns a copy, so removing the mnemonic changes only the status tip; "新建(&N)"
        // keeps its "(&N)" in the menu but not in the status tip.
        action->setStatusTip(action->text().remove(QStringLiteral("(&N)")));
    }
    for (const ToolbarSpec& bar : MainFrameToolbars())
        for (const ToolbarButton& button : bar.buttons) {
            if (button.commandId == 0)
                continue;
            QAction* action = actionFor(button.commandId);
            const QString tip = QString::fromUtf8(button.tooltip);
            if (action->text().isEmpty())
                action->setText(tip);
            action->setToolTip(tip);
            action->setStatusTip(tip);
        }
    // The sight table ends at its first row with id 0.
    for (const SightCommandRow* row = SightCommandTable; row->id; ++row) {
        QAction* action = actionFor(row->id);
        action->setText(QString::fromUtf8(row->menuText));
        if (row->statusText)
            action->setStatusTip(QString::fromUtf8(row->statusText));
        if (row->tooltip)
            action->setToolTip(QString::fromUtf8(row->tooltip));
    }
    // the key table: actions of the window itself, so a key still works once SHOWMENU removed its
    // menu; a focused widget that takes the key first (a text field, the pick-box Ctrl+N of a
    // sight view) keeps it through ShortcutOverride
    std::map<int, QList<QKeySequence>> keys;
    // Grouping by command lets several keys share one action; two rows for one id give that action
    // both sequences.
    for (const CommandKey& key : MainFrameKeys())
        keys[key.commandId].append(QKeySequence(key.key));
    for (const auto& [id, sequences] : keys) {
        QAction* action = actionFor(id);
        action->setShortcuts(sequences);
        // Adding the action to the window with window scope keeps its keys working even when no
        // visible menu holds the action.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
}

// Needs CreateCommands first, since items are looked up with CommandAction. Top-level ids without
// an action are skipped. Every menu and submenu refreshes command states just before it opens.
void CMainFrame::CreateMenus()
{
    auto fill = [this](QMenu* menu, const std::vector<int>& items) {
        for (int id : items) {
            if (id == 0) {
                menu->addSeparator();
            } else if (id < 0) {
                // Maps -1 to index 0, -2 to index 1, and so on.
                const SubmenuSpec& sub = kSubmenus[static_cast<size_t>(-id - 1)];
                QMenu* child = menu->addMenu(QString::fromUtf8(sub.title));
                for (int subId : sub.items)
                    child->addAction(CommandAction(subId));
                connect(child, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);
            } else if (QAction* action = CommandAction(id)) {
                menu->addAction(action);
            }
        }
    };
    for (const MenuSpec& spec : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(spec.title));
        fill(menu, spec.items);
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);
        m_menus.push_back(menu);
    }
}

// Returns null for an id no table ever gave an action.
QAction* CMainFrame::CommandAction(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// Takes a snapshot of the frame's state that the command table's enable rules use.
// firstSightRulerType is -1 when the first sight has no "rulerType" property. It keeps the struct
// default when there are no sights.
FrameCommandState CMainFrame::CommandState() const
{
    FrameCommandState s;
    s.runState = RunState.load();
    s.projectOpen = ProjectOpen;
    s.workMode = WorkMode;
    s.sightCount = SightCount();
    if (const QMdiSubWindow* active = ActiveSight())
        s.activeSightEditLocked = active->property("editionLocked").toBool();
    if (s.sightCount > 0) {
        const QVariant ruler = m_mdiArea->subWindowList().first()->property("rulerType");
        s.firstSightRulerType = ruler.isValid() ? ruler.toInt() : -1;
    }
    s.navigatorVisible = m_navigator && !m_navigator->isHidden();
    s.reportVisible = m_reportPane && !m_reportPane->isHidden();
    s.outputVisible = m_outputPane && !m_outputPane->isHidden();
    s.calculatorVisible = m_calculator && !m_calculator->isHidden();
    return s;
}

// Each action is asked of, in this order, the active sight's widget, its subwindow, the frame's
// own command table, then the application object. The first that answers decides. A command nobody
// answers is disabled.
void CMainFrame::UpdateCommandUi()
{
    const FrameCommandState state = CommandState();
    QMdiSubWindow* sight = ActiveSight();
    QObject* const before[] = {sight ? sight->widget() : nullptr, sight};
    for (const auto& [id, action] : m_actions) {
        int routed = -1;
        for (QObject* target : before)
            if (routed < 0 && (routed = RoutedUpdate(target, id)) >= 0)
                if (const QString text = RoutedText(target, id); !text.isEmpty())
                    action->setText(text);
        if (routed < 0) {
            if (const CommandEntry* entry = FindMainFrameCommand(id)) {
                CommandUiState ui = EvaluateCommandRule(*entry, state);
                // A table command is also disabled while AwaitsItsDialog reports its id.
                ui.enabled = ui.enabled && !AwaitsItsDialog(id);
                ApplyUiState(action, ui.enabled, ui.checked);
                continue;
            }
            // The application object is asked only about ids the frame's table does not hold.
            routed = RoutedUpdate(QCoreApplication::instance(), id);
        }
        if (routed < 0) {
            action->setEnabled(false);  // nothing handles it
            continue;
        }
        // For example an answer of 5 has no check bit, so only enabled is set, while 7 also makes
        // the action checkable and checked.
        const std::optional<bool> check =
            (routed & kUiHasCheck) ? std::optional<bool>((routed & kUiChecked) != 0) : std::nullopt;
        ApplyUiState(action, (routed & kUiEnabled) != 0, check);
    }
    // one menu bar: 文件 offers the new sight while no sight exists, the new project once one does
    const bool noSight = state.sightCount == 0;
    if (QAction* newSight = CommandAction(kCmdFileNewSight))
        newSight->setVisible(noSight);
    if (QAction* newProject = CommandAction(kCmdNewProject))
        newProject->setVisible(!noSight);
}

// Routes a triggered command the same way UpdateCommandUi asks about it: active sight widget, then
// its subwindow, then the frame's table, then the application object. A table command always
// counts as handled. States are refreshed afterwards, whatever the result.
bool CMainFrame::ExecuteCommand(int id)
{
    bool handled = false;
    if (QMdiSubWindow* sight = ActiveSight())
        handled = RoutedCommand(sight->widget(), id) || RoutedCommand(sight, id);
    if (!handled) {
        if (const CommandEntry* entry = FindMainFrameCommand(id)) {
            RunCommand(*entry);
            handled = true;
        }
    }
    if (!handled)
        handled = RoutedCommand(QCoreApplication::instance(), id);
    UpdateCommandUi();
    return handled;
}

void CMainFrame::RunCommand(const CommandEntry& entry)
{
    switch (entry.action) {
    case CommandAction::SetWorkMode: SetWorkMode(entry.mode, entry.rulerType); return;
    case CommandAction::TogglePane: TogglePane(entry.mode); return;
    case CommandAction::StopRun: OnStopRun(); return;
    case CommandAction::MonitorRun: OnMonitorRun(); return;
    case CommandAction::InspectRun: OnInspectRun(); return;
    case CommandAction::InspectCurrent: OnInspectCurrent(); return;
    case CommandAction::Cascade: ArrangeSights(0); return;
    case CommandAction::TileStacked: ArrangeSights(1); return;
    case CommandAction::TileSideBySide: ArrangeSights(2); return;
    case CommandAction::SingleView: SingleView(); return;
    case CommandAction::OpenProject: OnOpenProject(); return;
    case CommandAction::SaveProject: OnSaveProject(); return;
    case CommandAction::SaveProjectAs: OnSaveProjectAs(); return;
    case CommandAction::CloseProject: CloseProject(); return;
    case CommandAction::NewProject: OnNewProject(); return;
    case CommandAction::EditScripts: OnEditScripts(); return;
    case CommandAction::ProjectParams: OnProjectParams(); return;
    case CommandAction::ToolbarChooser: OnToolbarChooser(); return;
    case CommandAction::StartupNotice: OpenStartupNotice(); return;
    }  // no default: an action the switch misses is a compile error
}

// Choosing a mode in kNotRepeated that is already current does nothing. Any other mode is applied
// again even if current. The sights get the mode before WorkMode and RulerType change, then status
// pane 7 shows the mode's text.
void CMainFrame::SetWorkMode(int mode, int rulerType)
{
    static const int kNotRepeated[] = {-5, -1, -4, -3, 3};
    if (mode == WorkMode && std::find(std::begin(kNotRepeated), std::end(kNotRepeated), mode) != std::end(kNotRepeated))
        return;
    ApplyWorkModeToSights(mode, rulerType);
    WorkMode = mode;
    RulerType = rulerType;
    SetStatusText(7, WorkModeStatusText(mode));
    UpdateCommandUi();
}

bool CMainFrame::IsManualMeasureAllowed() const
{
    const FrameCommandState s = CommandState();
    // Needs at least one sight, an active sight that is not edit-locked, and a run state other
    // than 2, the inspection run.
    return s.sightCount > 0 && !s.activeSightEditLocked && s.runState != 2;
}

// Sight slots that are null, or sights without a view, are skipped; without a registry nothing
// happens.
void CMainFrame::ApplyWorkModeToSights(int mode, int rulerType)
{
    SightRegistry* sights = Sights();
    if (!sights)
        return;
    for (int i = 0; i < sights->GetSightCount(); ++i) {
        CChildFrame* sight = sights->GetSight(i);
        CSightView* view = sight ? sight->GetSightView() : nullptr;
        if (view)
            view->ApplyWorkMode(mode, rulerType);
    }
}
