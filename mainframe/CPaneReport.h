// The inspection report pane of the main window.
#pragma once

#include <QDockWidget>

/// Thread: GUI.
class CPaneReport : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kPaneId = 319;

    explicit CPaneReport(QWidget* parent);
};
