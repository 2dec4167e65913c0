// "视角校正": a quadrilateral picked on the frame and the real size of the region it covers.
#pragma once

#include "ZkImage.h"
#include "ZkTypes.h"

#include <QDialog>

#include <memory>

class CCanvasWidget;
class CanvasScrollBars;
class CFreePolygon;
class CRealView;
class QCheckBox;
class QLineEdit;
class QScrollBar;

/// Set `m_pImage` (borrowed; may be null) before running it. After OK: `m_ptCorners` (the
/// quadrilateral's corners in image pixels, in its vertex order), the typed real sizes (as typed,
/// not checked) and the two choices. A real size that is not a number keeps the dialog open.
/// Thread: GUI.
class CDlgCaliPerspective : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCaliPerspective(QWidget* parent = nullptr);
    ~CDlgCaliPerspective() override;

    void OnInitDialog();
    void OnConfirm();
    void OnFillWindow();

    ZkImage m_pImage = nullptr;
    __zk_point_f_ m_ptCorners[4];
    double m_dRealWidth = 0.0;
    double m_dRealHeight = 0.0;
    int m_bEnlarge = 1;
    int m_bFillWindow = 0;
    int m_bNewSight = 0;

    CFreePolygon* Quadrilateral() const { return m_area.get(); }
    CRealView* View() const { return m_view.get(); }
    CCanvasWidget* Canvas() const { return m_canvas; }
    QScrollBar* HorizontalBar() const { return m_hBar; }
    QScrollBar* VerticalBar() const { return m_vBar; }
    QCheckBox* FillWindowBox() const { return m_fill; }
    QLineEdit* RealWidthEdit() const { return m_width; }
    QLineEdit* RealHeightEdit() const { return m_height; }
    QCheckBox* EnlargeBox() const { return m_enlarge; }
    QCheckBox* NewSightBox() const { return m_newSight; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<CRealView> m_view;
    std::unique_ptr<CFreePolygon> m_area;
    CCanvasWidget* m_canvas = nullptr;
    CanvasScrollBars* m_scroll = nullptr;  // with the canvas
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QCheckBox* m_enlarge = nullptr;
    QCheckBox* m_fill = nullptr;
    QCheckBox* m_newSight = nullptr;
    bool m_initialised = false;
};
