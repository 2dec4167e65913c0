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
    /// Creates the start-up sights (the cameras of profile.cam, or one virtual sight). Thread: GUI.
    void CreateStartupCameraSights(int count);
    /// Opens a project file; false when it cannot be read. Thread: GUI.
    bool ReadProjectFile(const QString& path);
    /// Applies the menu customisation from the settings. Thread: GUI.
    void ApplyMenuCustomisation();
    /// Restores the saved positions of the panes and bars. Thread: GUI.
    void RestoreToolWindowState();

private:
    QMdiArea* m_mdiArea = nullptr;
};
