// The unit dialog: the sight's length unit chosen from the eight units of manual measuring.
#pragma once

#include <QDialog>

class CSightView;
class QListWidget;

/// Lists the units by their code (0 pixel .. 7 nanometre) with the view's unit selected (the
/// reference scale selects nothing). OK or a double click with a line chosen sets the view's unit
/// and closes; with none chosen nothing happens. Thread: GUI.
class CDlgUnit : public QDialog {
    Q_OBJECT
public:
    /// `view` is borrowed and may be null.
    explicit CDlgUnit(CSightView* view, QWidget* parent = nullptr);
    ~CDlgUnit() override;

    QListWidget* UnitList() const { return m_list; }
    void OnOK();

private:
    CSightView* m_view;
    QListWidget* m_list = nullptr;
};

/// Opens the dialog modally on a view; true when it closed with OK.
bool ShowUnitDialog(CSightView* view, QWidget* parent);
