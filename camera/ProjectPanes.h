// What the project commands ask of the main window's record and reading pages.
#pragma once

class CAppVarsManager;

/// The record and reading pages as the project commands see them: Close resets the record
/// columns and clears the readings, a read refreshes the readings. The run's `RunPanes` extends
/// it. Thread: GUI.
class ProjectPanes {
public:
    virtual ~ProjectPanes() = default;
    /// The record page's columns for a task type (`vars` may be null: no variables store).
    virtual void ResetColumns(int taskType, CAppVarsManager* vars) = 0;
    /// The reading page shows nothing.
    virtual void ClearView() {}
    /// The reading page shows the sights' current readings.
    virtual void Refresh() {}
};
