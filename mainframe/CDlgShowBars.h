// The toolbar chooser: a check list of the main window's bars.
#pragma once

#include <QDialog>

#include <array>

class QListWidget;
class QWidget;

/// One row of the chooser. A free entry has no caption; used entries are packed at the front.
struct ToolbarEntry {
    QWidget* pane = nullptr;        ///< the bar or pane; used only by the opener
    const char* caption = nullptr;  ///< UTF-8 row text, not owned; nullptr: a free entry
    bool visible = false;           ///< in: shown now; out: the operator's choice after OK
};

/// "更多工具栏". The opener fills m_entries before exec() and reads the flags back after
/// Accepted; the dialog never touches a bar. Thread: GUI.
class CDlgShowBars : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 12;

    explicit CDlgShowBars(QWidget* parent = nullptr);
    std::array<ToolbarEntry, kMaxEntries> m_entries;

    /// The check list (for tests that tick rows).
    QListWidget* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void OnConfirm();

    QListWidget* m_list = nullptr;
    bool m_initialised = false;
};
