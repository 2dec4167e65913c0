// The main window's command table: every command it handles, its menu place and its enable rule.
#pragma once

#include <optional>
#include <vector>

/// What a command's update step decides: enabled, and the check mark when the rule sets one.
struct CommandUiState {
    bool enabled = false;
    std::optional<bool> checked;  ///< nullopt: the check mark is left as it is
};

/// The window state the enable rules read. Filled on the GUI thread before each update.
struct FrameCommandState {
    int runState = 0;          ///< 0 idle, 1 monitor run, 2 inspection run
    bool projectOpen = false;
    int workMode = -200;
    int sightCount = 0;
    bool activeSightEditLocked = false;
    int firstSightRulerType = -1;  ///< ruler type of the first sight of the list, -1 when unknown
    bool navigatorVisible = false;
    bool reportVisible = false;
    bool outputVisible = false;
    bool calculatorVisible = false;
};

/// The enable rules. Each names the condition under which its commands are enabled.
enum class CommandRule {
    Always,                  ///< no update handler: enabled whenever the command is handled
    Idle,                    ///< RunState 0
    IdleWithProject,         ///< RunState 0 and a project open
    IdleWithSight,           ///< RunState 0 and a sight exists
    NotInspectingWithProject,///< RunState not 2 and a project open
    Running,                 ///< RunState not 0
    InspectCurrent,          ///< RunState 0, WorkMode -5 and a project open
    InspectionMode,          ///< as IdleWithSight; check mark when WorkMode is the mode
    ManualMeasure,           ///< a sight, the active one not edit-locked, no inspection run; check by mode
    ViewMode,                ///< a sight, and not (running in mode -5); check by mode
    Ruler,                   ///< as ManualMeasure; check by mode -2 and the first sight's ruler type
    PaneToggle,              ///< RunState 0; check mark = the pane is visible
    CalculatorToggle,        ///< always enabled; check mark = the calculator is visible
};

/// What a command does once it reaches the main window.
enum class CommandAction {
    SetWorkMode,
    TogglePane,
    ToolbarChooser,
    StartupNotice,
    EditScripts,
    OpenProject,
    SaveProject,
    SaveProjectAs,
    NewProject,
    CloseProject,
    ProjectParams,
    MonitorRun,
    InspectRun,
    StopRun,
    InspectCurrent,
    Cascade,
    TileStacked,
    TileSideBySide,
    SingleView,
};

/// The panes that the toggle commands switch.
enum class FramePane { Navigator, Report, Output, Calculator };

struct CommandEntry {
    int id;
    const char* menuPath;  ///< "menu/item" in the sight menu, UTF-8; empty when on no menu
    CommandAction action;
    CommandRule rule;
    int mode = 0;          ///< SetWorkMode: the work mode; TogglePane: the FramePane
    int rulerType = -1;    ///< SetWorkMode: the ruler type
};

/// Every command the main window handles, in the order of its message table.
const std::vector<CommandEntry>& MainFrameCommands();
/// The entry of a command id, or nullptr when the main window does not handle it.
const CommandEntry* FindMainFrameCommand(int id);
/// Runs a command's enable rule over the given state.
CommandUiState EvaluateCommandRule(const CommandEntry& entry, const FrameCommandState& state);
