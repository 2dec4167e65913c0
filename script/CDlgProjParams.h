// The project parameters: the current task type's variables flagged as parameters, edited in place.
#pragma once

#include "CAppVarsManager.h"

#include <QDialog>

class QTableWidget;
class QTableWidgetItem;

/// Dialog "检测参数". Opens its own store on appvars.zoldb for InspectTaskType when shown; each
/// edit is stored at once and the row then shows the stored value; closing (OK, Escape or the
/// window's close) saves, and a failed save is reported. Thread: GUI, while no inspection run
/// holds the file.
class CDlgProjParams : public QDialog {
    Q_OBJECT
public:
    explicit CDlgProjParams(QWidget* parent = nullptr);
    ~CDlgProjParams() override;

    /// Opens the store and fills the rows; false (after its message box) when it cannot open.
    bool Initialise();
    QTableWidget* Grid() const { return m_grid; }
    /// Saves and closes the store; false when the save failed (reported). Called once on closing.
    bool Finish();

protected:
    void done(int result) override;

private:
    void showEvent(QShowEvent* event) override;
    void OnItemChanged(QTableWidgetItem* item);

    QTableWidget* m_grid = nullptr;
    CAppVarsManager m_store;
    bool m_initialised = false;
    bool m_filling = false;
};
