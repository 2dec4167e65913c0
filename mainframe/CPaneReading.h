// The readings pane of the main window: the readings of the active sight's elements.
#pragma once

#include "ReadingTable.h"

#include <QDockWidget>

class CWindowDelegate;
class QTableWidget;

/// One row per reading of the bound view; its context menu exports the list. The bound view is
/// borrowed: BindView(nullptr) or ClearView before it is freed. Thread: GUI.
class CPaneReading : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kPaneId = 325;

    explicit CPaneReading(QWidget* parent);

    void BindView(CWindowDelegate* view);
    void Refresh();
    void UpdateReadingValues();
    void ClearView();
    /// Command 32778: the save dialog, then the export; "文件导出失败！" when it fails.
    void OnExport();

    const ReadingTable& Table() const { return m_table; }
    QTableWidget* List() const { return m_list; }

private:
    void ShowRows();
    void ShowValues();
    ReadingTable m_table;
    QTableWidget* m_list = nullptr;
};
