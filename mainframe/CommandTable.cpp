// The main window's command table and its enable rules.
#include "CommandTable.h"

namespace {

using A = CommandAction;
using R = CommandRule;

// The pane enum is stored as an int in each entry's mode field; the PaneToggle and
// CalculatorToggle rules hand it back to PaneVisible.
constexpr int kPaneNavigator = static_cast<int>(FramePane::Navigator);
constexpr int kPaneReport = static_cast<int>(FramePane::Report);
constexpr int kPaneOutput = static_cast<int>(FramePane::Output);
constexpr int kPaneCalculator = static_cast<int>(FramePane::Calculator);

// Any int that is not one of the four panes counts as hidden.
bool PaneVisible(int pane, const FrameCommandState& s)
{
    switch (static_cast<FramePane>(pane)) {
    case FramePane::Navigator: return s.navigatorVisible;
    case FramePane::Report: return s.reportVisible;
    case FramePane::Output: return s.outputVisible;
    case FramePane::Calculator: return s.calculatorVisible;
    }
    return false;
}

// Manual measuring needs at least one sight, an active sight that is not edit-locked, and a run
// state other than 2, the same state that NotInspectingWithProject excludes.
bool ManualMeasureAllowed(const FrameCommandState& s)
{
    return s.sightCount > 0 && !s.activeSightEditLocked && s.runState != 2;
}

} // namespace

const std::vector<CommandEntry>& MainFrameCommands()
{
    // Built once, on the first call. Each entry holds id, menu path, action and enable rule, then
    // the work mode or pane and the ruler type. The ruler entries all use mode -2 and differ only
    // by ruler types 0 to 8.
    static const std::vector<CommandEntry> table = {
        {32889, "窗口/视场导航", A::TogglePane, R::PaneToggle, kPaneNavigator},
        {32893, "窗口/更多...", A::ToolbarChooser, R::Idle},
        {32783, "", A::StartupNotice, R::Always},
        {33137, "模式/编辑脚本", A::EditScripts, R::NotInspectingWithProject},
        {33113, "文件/打开(&O)", A::OpenProject, R::Idle},
        {33114, "文件/保存(&S)", A::SaveProject, R::IdleWithSight},
        {33307, "文件/另存为...", A::SaveProjectAs, R::IdleWithSight},
        {33139, "模式/默认", A::SetWorkMode, R::InspectionMode, -5, -1},
        {33140, "模式/手工测量/默认", A::SetWorkMode, R::ManualMeasure, -1, -1},
        {33141, "模式/动态子窗", A::SetWorkMode, R::ViewMode, -4, -1},
        {33145, "模式/辅助/十字鼠标", A::SetWorkMode, R::ViewMode, 3, -1},
        {33148, "模式/手工测量/角度", A::SetWorkMode, R::Ruler, -2, 2},
        {33150, "模式/手工测量/圆弧", A::SetWorkMode, R::Ruler, -2, 4},
        {33149, "模式/手工测量/圆形", A::SetWorkMode, R::Ruler, -2, 3},
        {33151, "模式/手工测量/多边形区", A::SetWorkMode, R::Ruler, -2, 5},
        {33147, "模式/手工测量/连续线段", A::SetWorkMode, R::Ruler, -2, 1},
        {33146, "模式/手工测量/单线段", A::SetWorkMode, R::Ruler, -2, 0},
        {32834, "相机/监视运行", A::MonitorRun, R::IdleWithProject},
        {32833, "相机/检测运行", A::InspectRun, R::IdleWithProject},
        {32836, "相机/停止运行", A::StopRun, R::Running},
        {33172, "模式/手工测量/矩形", A::SetWorkMode, R::Ruler, -2, 6},
        {33180, "模式/手工测量/魔术靶", A::SetWorkMode, R::Ruler, -2, 7},
        {33183, "模式/ROI分析", A::SetWorkMode, R::ViewMode, -3, -1},
        {33284, "窗口/检测结果", A::TogglePane, R::PaneToggle, kPaneReport},
        {33285, "窗口/调试输出", A::TogglePane, R::PaneToggle, kPaneOutput},
        {33293, "相机/检测当前", A::InspectCurrent, R::InspectCurrent},
        {33295, "模式/辅助/放大镜", A::SetWorkMode, R::ViewMode, 7, -1},
        {33309, "文件/新建(&N)", A::NewProject, R::Idle},
        {33351, "模式/检测参数", A::ProjectParams, R::NotInspectingWithProject},
        {33356, "模式/手工测量/单点", A::SetWorkMode, R::Ruler, -2, 8},
        {57650, "窗口/层叠", A::Cascade, R::Always},
        {57651, "窗口/垂直平铺", A::TileStacked, R::Always},
        {57652, "窗口/水平平铺", A::TileSideBySide, R::Always},
        {33371, "窗口/单显", A::SingleView, R::Always},
        {32790, "文件/关闭(&C)", A::CloseProject, R::IdleWithProject},
        {33411, "助理/计算器", A::TogglePane, R::CalculatorToggle, kPaneCalculator},
    };
    return table;
}

// Searches the table in order: the first entry with the id wins, and an unknown id gives null. The
// pointer points into the static table, so it stays valid.
const CommandEntry* FindMainFrameCommand(int id)
{
    for (const CommandEntry& entry : MainFrameCommands())
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// Returns whether the command is enabled and an optional check mark. An empty check leaves the
// mark as it was.
CommandUiState EvaluateCommandRule(const CommandEntry& entry, const FrameCommandState& s)
{
    // Run state 0 is idle, and every other value counts as running.
    const bool idle = s.runState == 0;
    const bool hasSight = s.sightCount > 0;
    // Computed for every rule but used only by the mode rules. Example: the entry 33141 has mode
    // -4, so it is checked exactly when workMode is -4.
    const std::optional<bool> modeCheck = s.workMode == entry.mode;
    switch (entry.rule) {
    case R::Always: return {true, std::nullopt};
    case R::Idle: return {idle, std::nullopt};
    case R::IdleWithProject: return {idle && s.projectOpen, std::nullopt};
    case R::IdleWithSight: return {idle && hasSight, std::nullopt};
    case R::NotInspectingWithProject: return {s.runState != 2 && s.projectOpen, std::nullopt};
    case R::Running: return {!idle, std::nullopt};
    // Inspecting the current image needs an idle run, work mode -5 (the mode of entry 33139) and
    // an open project.
    case R::InspectCurrent: return {idle && s.workMode == -5 && s.projectOpen, std::nullopt};
    case R::InspectionMode: return {idle && hasSight, modeCheck};
    case R::ManualMeasure: return {ManualMeasureAllowed(s), modeCheck};
    // View modes stay enabled whenever there is a sight, except during a run in mode -5. For
    // example, a run in mode -4 still leaves them enabled.
    case R::ViewMode: return {hasSight && !(!idle && s.workMode == -5), modeCheck};
    case R::Ruler: {
        // without a sight there is no ruler to ask, so the check mark stays as it was
        std::optional<bool> check;
        if (hasSight)
            check = s.workMode == -2 && s.firstSightRulerType == entry.rulerType;
        return {ManualMeasureAllowed(s), check};
    }
    // Pane toggles are enabled only when idle, but they always show the pane's visibility. The
    // calculator toggle is enabled at all times.
    case R::PaneToggle: return {idle, PaneVisible(entry.mode, s)};
    case R::CalculatorToggle: return {true, PaneVisible(entry.mode, s)};
    }
    // Reached only for a rule value outside the enum, and it returns a default-constructed state.
    return {};
}
