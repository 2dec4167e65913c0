// The body the two scale reference dialogs share: a frame to draw on, the values, "设置".
#pragma once

#include "ZkImage.h"

#include <QDialog>

#include <memory>

class CCanvasWidget;
class CanvasScrollBars;
class CScaleEditor;
class CUnitExchange;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

/// What tells the area dialog from the length dialog.
struct ScaleReferKind {
    const char* caption;
    const char* currentLabel;
    const char* canvasName;
    int figureType;  ///< ScaleFigure::Type
    int dims;        ///< 2 an area, 1 a length (for CUnitExchange::GetRealVal)
    const char* tutorial;
};

/// Set `m_pImage` (the frame to draw on, borrowed; may be null) and `m_pUnitExchange` (the
/// sight's, borrowed; may be null) before running it. "设置" writes the figure's pixel value (1.0
/// when not above 1.0) into the exchange's reference field; nothing else changes. Thread: GUI.
class CDlgScaleRefer : public QDialog {
    Q_OBJECT
public:
    CDlgScaleRefer(const ScaleReferKind& kind, QWidget* parent);
    ~CDlgScaleRefer() override;

    /// Builds the canvas and shows the stored values; runs once, on the first show.
    void OnInitDialog();
    void OnSetReference();
    void OnFillWindow();
    void OnTutorial();

    ZkImage m_pImage = nullptr;
    CUnitExchange* m_pUnitExchange = nullptr;

    CScaleEditor* Editor() const { return m_editor.get(); }
    CCanvasWidget* Canvas() const { return m_canvas; }
    QString CurrentText() const;
    QString RealText() const;
    QCheckBox* FillWindowBox() const { return m_fill; }
    QScrollBar* HorizontalBar() const { return m_hBar; }
    QScrollBar* VerticalBar() const { return m_vBar; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    double StoredReference() const;
    void ShowValues(double pixels);
    void OnFigureChanged();

    ScaleReferKind m_kind;
    std::unique_ptr<CScaleEditor> m_editor;
    CCanvasWidget* m_canvas = nullptr;
    QLabel* m_current = nullptr;
    QLabel* m_real = nullptr;
    QCheckBox* m_fill = nullptr;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    CanvasScrollBars* m_scroll = nullptr;  // with the canvas
    bool m_initialised = false;
};
