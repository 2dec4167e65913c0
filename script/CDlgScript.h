// The script editor: the project's three event texts and its task type, one event at a time.
#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QComboBox;
class QPushButton;
class QsciScintilla;

/// Dialog "编辑脚本". The caller fills EventText(0..2) (0 before inspection, 1 after inspection,
/// 2 start-up) and the task type, runs it, and reads them back on OK. Every edit lands in its
/// event at once, byte for byte (CR LF kept). Thread: GUI.
class CDlgScript : public QDialog {
    Q_OBJECT
public:
    explicit CDlgScript(QWidget* parent = nullptr);
    ~CDlgScript() override;

    QString& EventText(int index) { return m_events[static_cast<std::size_t>(index)]; }
    int TaskType() const { return m_taskType; }
    void SetTaskType(int taskType);
    int EventIndex() const { return m_eventIndex; }
    /// Selects an event and shows its text.
    void SelectEvent(int index);
    /// The text box (tests type into it).
    QsciScintilla* Editor() const { return m_edit; }

private:
    void showEvent(QShowEvent* event) override;
    void LoadCurrentEvent();
    void OnTextChanged();
    void OnClear();
    void OnVariables();
    void OnAssistant();

    std::array<QString, 3> m_events;
    int m_taskType = 0;
    int m_eventIndex = 1;
    bool m_loading = false;
    QsciScintilla* m_edit = nullptr;
    QComboBox* m_taskCombo = nullptr;
    QComboBox* m_eventCombo = nullptr;
};
