// The manual-trigger prompt: "下一个" starts one cycle, "结束" ends the run, "校正" takes back a result.
#pragma once

#include "TriggerPromptSeam.h"

#include <QDialog>
#include <QPointer>

class CLabelUrl;
class QPushButton;

/// A translucent prompt above the main window (transient for it), application-modal without a
/// nested event loop, with no close button. It opens where it was last closed (within the work
/// area) and stores its frame's top-left corner when it closes. Thread: GUI.
class CDlgTrigger : public QDialog {
    Q_OBJECT
public:
    explicit CDlgTrigger(QWidget* mainWindow);

    /// Receives MsgUndoLastResult (wParam 0, lParam the task type) on "校正".
    void SetNotifyWindow(QObject* window) { m_notifyWindow = window; }
    void SetTaskType(int taskType) { m_taskType = taskType; }
    /// Places the prompt from the stored position and shows it.
    void Open();

    QPushButton* NextButton() const { return m_next; }
    QPushButton* CorrectButton() const { return m_correct; }
    QPushButton* EndButton() const { return m_end; }
    CLabelUrl* Instruction() const { return m_instruction; }

private:
    void OnCorrect();
    void SavePosition();
    void done(int result) override;

    QPointer<QObject> m_notifyWindow;
    int m_taskType = -1;
    CLabelUrl* m_instruction = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_correct = nullptr;
    QPushButton* m_end = nullptr;
};

/// The run's prompt host over CDlgTrigger. Thread: GUI.
class DlgTriggerPromptHost : public TriggerPromptHost {
public:
    ~DlgTriggerPromptHost() override;
    void Open(const TriggerPromptRequest& request, std::function<void(bool next)> done) override;
    void Close() override;
    bool IsOpen() const override { return !m_dialog.isNull(); }
    CDlgTrigger* Dialog() const { return m_dialog; }

private:
    QPointer<CDlgTrigger> m_dialog;
};
