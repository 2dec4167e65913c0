// The one options dialog that edits the settings table of every vision-tool kind.
#pragma once

#include "ZkParamInfo.h"

#include <QDialog>

#include <vector>

class CUCObj;
class QWidget;

/// Shows one editor per setting of a tool (spin boxes with the row's range, a check box, a list of
/// choices or a line of text) and writes the edited values back to the tool only on OK.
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

private:
    void OnAccept();

    CUCObj* m_tool;
    std::vector<ZkParamInfo> m_rows;
    std::vector<QWidget*> m_editors;
};

/// Opens the dialog modally for a tool; true when the operator pressed OK and the tool changed.
bool ShowToolOptionsDialog(CUCObj* tool, QWidget* parent);

/// The options window of a mark (the same dialog over the mark's settings rows), modal over the
/// active window. 1 when the operator pressed OK, 0 otherwise.
int ktrShowIndicaterOptionWin(CUCObj* mark, int flags);
