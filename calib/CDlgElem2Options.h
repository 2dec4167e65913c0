// The appearance dialog of one manual measuring element: what it shows, its colours, line and fill.
#pragma once

#include "ZkTypes.h"

#include <QDialog>

class CUCObj;
class QComboBox;
class QPushButton;

/// Edits a line, angle or area element's display style (bits 2 and 4 of its appearance style),
/// border colour, line type and, for areas, fill style and fill colour. The element changes only on
/// OK; the other appearance bits stay. Fill style 9 or any value of 0 or below shows "无填充", and
/// "无填充" stores 9. Thread: GUI.
class CDlgElem2Options : public QDialog {
    Q_OBJECT
public:
    /// `element` is borrowed and must outlive the dialog.
    explicit CDlgElem2Options(CUCObj* element, QWidget* parent = nullptr);
    ~CDlgElem2Options() override;

    QComboBox* StyleCombo() const { return m_style; }
    QComboBox* LineTypeCombo() const { return m_lineType; }
    QComboBox* FillStyleCombo() const { return m_fillStyle; }
    bool IsArea() const { return m_area; }
    __zk_rgba_ BorderColor() const { return m_border; }
    void SetBorderColor(__zk_rgba_ color);
    __zk_rgba_ FillColor() const { return m_fill; }
    void SetFillColor(__zk_rgba_ color);
    void OnConfirm();

private:
    void ChooseColor(__zk_rgba_* color, QPushButton* button);

    CUCObj* m_element;
    bool m_area = false;
    __zk_rgba_ m_border{0, 0, 0, 0};
    __zk_rgba_ m_fill{0, 0, 0, 0};
    QComboBox* m_style = nullptr;
    QComboBox* m_lineType = nullptr;
    QComboBox* m_fillStyle = nullptr;
    QPushButton* m_borderButton = nullptr;
    QPushButton* m_fillButton = nullptr;
};

/// Opens the dialog modally on a measuring element; true on OK.
bool ShowMeasureElementOptions(CUCObj* element, QWidget* parent);
