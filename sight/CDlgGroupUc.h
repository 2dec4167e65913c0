// The inspection-package dialog: vision tools of a sight picked under a new package name.
#pragma once

#include <QDialog>
#include <QStringList>

class CSightView;
class QLineEdit;
class QListWidget;

/// "检测包"; no part of the program opens it yet. Offers the sight's vision tools in work mode -5
/// only. "确认" closes Accepted with the chosen names when the trimmed name is set, at least one tool
/// is chosen, the name is an identifier ("名称含不规范字符") and no object of the sight has it
/// ("名称发生冲突"). Thread: GUI.
class CDlgGroupUc : public QDialog {
    Q_OBJECT
public:
    /// `view` is borrowed and may be null.
    CDlgGroupUc(CSightView* view, int workMode, QWidget* parent = nullptr);
    ~CDlgGroupUc() override;

    QStringList Chosen() const { return m_chosen; }
    QListWidget* LeftList() const { return m_left; }
    QListWidget* RightList() const { return m_right; }
    QLineEdit* NameEdit() const { return m_name; }
    void OnConfirm();

private:
    CSightView* m_view = nullptr;
    QStringList m_chosen;
    QListWidget* m_left = nullptr;
    QListWidget* m_right = nullptr;
    QLineEdit* m_name = nullptr;
};
