// The one options dialog that edits the settings table of every vision-tool kind.
#pragma once

#include "CCaliber.h"
#include "ZkParamInfo.h"

#include <QDialog>

#include <vector>

class CUCObj;
class QLabel;
class QVBoxLayout;
class QWidget;

/// Shows one editor per setting of a tool (spin boxes with the row's range, a check box, a list of
/// choices or a line of text) and writes the edited values back to the tool only on OK. A tool
/// that learns gets a button per learn action (学习, 清除样本, 测试) and a line showing what the last
/// one did; an action runs with the settings as edited (the state or class to teach among them),
/// which the tool keeps only on OK, while what it taught or forgot stays either way.
/// Thread: GUI.
class CDlgToolOptions : public QDialog {
    Q_OBJECT
public:
    /// `tool` is borrowed and must outlive the dialog.
    explicit CDlgToolOptions(CUCObj* tool, QWidget* parent = nullptr);
    ~CDlgToolOptions() override;

    /// The values as edited so far, in the tool's row order.
    std::vector<ZkParamInfo> EditedRows() const;
    /// Writes the edited values into the tool; returns how many rows the tool took.
    int ApplyToTool();
    /// Runs a learn action as its button does.
    void RunAction(LearnAction action);
    /// Whether an action changed what the tool learned (the project then needs saving).
    bool ActionChangedTool() const { return m_actionChanged; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void OnAccept();
    /// Wide enough for the title, and as high as the rows and the wrapped result line need.
    void FitContent();
    void AddLearnActions(QVBoxLayout* layout);

    CUCObj* m_tool;
    std::vector<ZkParamInfo> m_rows;
    std::vector<QWidget*> m_editors;
    QLabel* m_actionResult = nullptr;
    bool m_actionChanged = false;
};

/// Opens the dialog modally for a tool; true when the operator pressed OK or a learn action changed
/// what the tool learned.
bool ShowToolOptionsDialog(CUCObj* tool, QWidget* parent);

/// The options window of a mark (the same dialog over the mark's settings rows), modal over the
/// active window. 1 when the operator pressed OK, 0 otherwise.
int ktrShowIndicaterOptionWin(CUCObj* mark, int flags);
