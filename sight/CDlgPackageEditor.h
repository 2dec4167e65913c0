// The inspection-package editor: a sight's current frame on a canvas of its own.
#pragma once

#include <QDialog>

#include <memory>

class CCanvasWidget;
class CRealView;
class CWindowDelegate;
class QListWidget;
class QPushButton;

/// "编辑检测包"; no part of the program opens it yet. Shows the source sight's current frame fitted
/// to its canvas on white; its list, buttons and push-button check boxes do nothing yet ("保存"
/// included). Thread: GUI.
class CDlgPackageEditor : public QDialog {
    Q_OBJECT
public:
    /// `source` (the sight's view, borrowed) may be null: the canvas then stays blank.
    explicit CDlgPackageEditor(CWindowDelegate* source, QWidget* parent = nullptr);
    ~CDlgPackageEditor() override;

    /// Builds the canvas; runs once, on the first show.
    void OnInitDialog();
    void OnSave();

    CRealView* View() const { return m_view.get(); }
    CCanvasWidget* Canvas() const { return m_canvas; }
    QListWidget* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<CRealView> m_view;
    CWindowDelegate* m_source;
    QListWidget* m_list = nullptr;
    CCanvasWidget* m_canvas = nullptr;
    bool m_initialised = false;
};
