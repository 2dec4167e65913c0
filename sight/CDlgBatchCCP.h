// The batch dialog: elements of the current sight chosen by name, to be moved or copied to other sights.
#pragma once

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class CSightView;
class QListWidget;

/// Offers the sight's marks and, in work mode -1, its measuring elements or, in -5, its vision
/// tools, by name in two sorted lists. "移动到" (operation 0) and "复制到" (1) close with the chosen
/// names in list order, each with the list bit it came from, so a mark and a tool of the same name
/// stay apart. Thread: GUI.
class CDlgBatchCCP : public QDialog {
    Q_OBJECT
public:
    /// `view` is borrowed and may be null; `workMode` decides the lists offered.
    CDlgBatchCCP(CSightView* view, int workMode, QWidget* parent = nullptr);
    ~CDlgBatchCCP() override;

    /// The chosen names with their list bits, top to bottom; filled when a choice closes the dialog.
    const std::vector<std::pair<QString, int>>& Chosen() const { return m_chosen; }
    int Operation() const { return m_operation; }
    QListWidget* LeftList() const { return m_left; }
    QListWidget* RightList() const { return m_right; }

    void OnAddOne();
    void OnAddAll();
    void OnRemoveOne();
    void OnRemoveAll();
    void OnMoveTo();
    void OnCopyTo();

private:
    void Close(int operation);

    std::vector<std::pair<QString, int>> m_chosen;
    int m_operation = 0;
    QListWidget* m_left = nullptr;
    QListWidget* m_right = nullptr;
};

/// The sight list dialog: every other sight by name (sorted), several chosen; OK with none chosen
/// stays open. Thread: GUI.
class CDlgSightList : public QDialog {
    Q_OBJECT
public:
    CDlgSightList(const QStringList& sightNames, QWidget* parent = nullptr);
    ~CDlgSightList() override;

    /// The chosen names, from the last chosen line to the first.
    QStringList Chosen() const { return m_chosen; }
    QListWidget* List() const { return m_list; }
    void OnOK();

private:
    QStringList m_chosen;
    QListWidget* m_list = nullptr;
};
