// The sight navigator pane of the main window.
#pragma once

#include <QDockWidget>

/// Thread: GUI.
class CPaneNavigate : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kPaneId = 318;

    explicit CPaneNavigate(QWidget* parent);
};
