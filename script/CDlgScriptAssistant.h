// The script assistant: an ordered list of actions that the editor turns into dialect text.
#pragma once

#include "ScriptActions.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

/// Dialog "编辑事件". On "追加" (result mode 0) or "替换" (1) it closes with OK; the editor then
/// reads Actions() in list order. Thread: GUI.
class CDlgScriptAssistant : public QDialog {
    Q_OBJECT
public:
    explicit CDlgScriptAssistant(QWidget* parent = nullptr);
    ~CDlgScriptAssistant() override;

    QString m_eventName;
    int m_resultMode = -1;
    const std::vector<__dsa_actions_>& Actions() const { return m_actions; }

    // the buttons' handlers, public for tests
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnMove(int step);
    void OnClearAll();
    void OnFinish(int mode);
    void SetFields(int type, const QString& description, const QString& condition, const QString& content);

private:
    void showEvent(QShowEvent* event) override;
    __dsa_actions_ ReadFields() const;
    void ShowSelected();
    void UpdateConditionEnabled();

    std::vector<__dsa_actions_> m_actions;
    QListWidget* m_list = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_condition = nullptr;
    QPlainTextEdit* m_content = nullptr;
};
