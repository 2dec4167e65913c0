// The record pane of the main window.
#pragma once

#include <QDockWidget>

/// Thread: GUI.
class CPaneRecord : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kPaneId = 324;

    explicit CPaneRecord(QWidget* parent);
};
