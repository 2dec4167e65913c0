// The main window: the MDI area that holds the sights, its bars and panes.
#pragma once

#include <QMainWindow>

class QMdiArea;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    /// Builds the window, its bars and panes; false when any of them fails. Thread: GUI.
    bool LoadFrame();

private:
    QMdiArea* m_mdiArea = nullptr;
};
