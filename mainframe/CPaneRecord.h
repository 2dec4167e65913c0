// The record pane of the main window: one row per successful inspection cycle.
#pragma once

#include <QDockWidget>

class CAppVarsManager;
class QPushButton;
class QTableView;
class RecordTableModel;

/// The record page over a RecordTableModel; reads the record settings once, when it is made.
/// Thread: GUI.
class CPaneRecord : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kPaneId = 324;

    explicit CPaneRecord(QWidget* parent);

    /// `store` may be null: the columns then come from a private store on appvars.zoldb.
    void ResetColumns(int taskType, CAppVarsManager* store);
    void AddRecord(CAppVarsManager* store);
    void UndoLastRecord(CAppVarsManager* store);
    void LockButtons(bool running);
    /// Command 32778: the save dialog and the export, or the notice that there is nothing to save.
    void OnExport();

    RecordTableModel* Model() const { return m_model; }
    QTableView* View() const { return m_view; }

private:
    RecordTableModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_setup = nullptr;
};
