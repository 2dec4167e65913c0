// The variable viewer: one category's variables with program names, types, values and flags.
#pragma once

#include <QDialog>

class CAppVarsManager;
class QComboBox;
class QTableWidget;

/// Dialog "可用变量一览". The opener sets the store (borrowed, open) and the category before
/// exec(). Thread: GUI.
class CDlgVarViewer : public QDialog {
    Q_OBJECT
public:
    explicit CDlgVarViewer(QWidget* parent = nullptr);
    ~CDlgVarViewer() override;

    CAppVarsManager* m_store = nullptr;
    int m_category = -1;

    /// Refills the list from the store by the two filters.
    void Fill();
    QTableWidget* List() const { return m_list; }
    QComboBox* KindFilter() const { return m_kind; }
    QComboBox* TypeFilter() const { return m_type; }

private:
    void showEvent(QShowEvent* event) override;

    QTableWidget* m_list = nullptr;
    QComboBox* m_kind = nullptr;
    QComboBox* m_type = nullptr;
};
