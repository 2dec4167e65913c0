// The array dialog: one element of a sight laid out as a grid, row, column or circle of copies.
#pragma once

#include "CRealView.h"

#include <QDialog>

#include <memory>
#include <vector>

class CCanvasWidget;
class CanvasScrollBars;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollBar;
class QSpinBox;

/// The dialog's canvas: it reports each left-button release to the dialog (MsgArrangeOriginPicked,
/// wParam 0, lParam the window point, x low and y high, signed 16 bits). Thread: GUI.
class CArrangeNewEditor : public CRealView {
public:
    int MsgProc(const ZkInputEvent& event, int* result) override;
};

/// Shows the sight's frame with the source on a canvas of its own. Each click on the canvas lays
/// the copies out around the clicked base point with the kind and counts as they are then; OK
/// (only after a click) drops the copy nearest the source and leaves the others in `Copies()`.
/// Nothing in the sight changes while it is open. Without a canvas, clicks and OK do nothing.
/// Thread: GUI.
class CDlgArrangeNew : public QDialog {
    Q_OBJECT
public:
    /// `source` (the object to replicate) and `frame` are borrowed and may be null.
    CDlgArrangeNew(CUCObj* source, ZkImage frame, QWidget* parent = nullptr);
    ~CDlgArrangeNew() override;

    /// A click on the canvas at a window point.
    void OnOriginPicked(int x, int y);
    void OnOK();
    void OnFitWindow();
    /// The copies of the last layout, owned by the dialog.
    const std::vector<std::unique_ptr<CUCObj>>& Copies() const { return m_copies; }
    bool IsBasePointPicked() const { return m_picked; }
    QComboBox* ModeList() const { return m_mode; }
    QSpinBox* HorizontalCount() const { return m_horizontal; }
    QSpinBox* VerticalCount() const { return m_vertical; }
    QLabel* BasePointText() const { return m_basePoint; }
    CArrangeNewEditor* Editor() const { return m_editor.get(); }
    CCanvasWidget* Canvas() const { return m_canvas; }
    QScrollBar* HorizontalBar() const { return m_hBar; }
    QScrollBar* VerticalBar() const { return m_vBar; }
    QCheckBox* FitWindowBox() const { return m_fitWindow; }

protected:
    bool event(QEvent* event) override;

private:
    void GenerateCopies(int x, int y);
    void ClearCopies();
    CUCObj* FindNearestCopy() const;

    CUCObj* m_source;
    ZkImage m_frame;
    bool m_picked = false;
    std::vector<std::unique_ptr<CUCObj>> m_copies;
    std::unique_ptr<CArrangeNewEditor> m_editor;
    CCanvasWidget* m_canvas = nullptr;
    CanvasScrollBars* m_scroll = nullptr;  // with the canvas
    QComboBox* m_mode = nullptr;
    QSpinBox* m_horizontal = nullptr;
    QSpinBox* m_vertical = nullptr;
    QLabel* m_basePoint = nullptr;
    QCheckBox* m_fitWindow = nullptr;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
};
