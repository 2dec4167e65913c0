// The folder and file chooser: a shell tree in which the mode decides what may be chosen.
#pragma once

#include <QDialog>
#include <QString>

class CFileShellTreeCtrl;

/// Modal chooser. `m_mode` (set before exec): bit 1 a folder, bit 2 an image file, bit 4 a video
/// file may be chosen; the callers use 1 (the default), 3 and 4. "确定" closes only with a path.
/// Thread: GUI.
class CDlgSelDirect : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSelDirect(QWidget* parent = nullptr, int mode = 1);
    ~CDlgSelDirect() override;

    int m_mode = 1;
    /// The chosen path; valid after the dialog was accepted.
    QString GetPath() const { return m_path; }
    CFileShellTreeCtrl* Tree() const { return m_tree; }
    /// "确定": accepts only when a path was chosen.
    void OnConfirm();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void OnTreeSelChanged();

    QString m_path;
    CFileShellTreeCtrl* m_tree = nullptr;
    bool m_initialised = false;
};
