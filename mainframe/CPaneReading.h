// The readings pane of the main window.
#pragma once

#include <QDockWidget>

/// Thread: GUI.
class CPaneReading : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kPaneId = 325;

    explicit CPaneReading(QWidget* parent);
};
