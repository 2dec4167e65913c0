// The Options dialog's inspection-variable page ("检测变量").
#pragma once

#include "OptionsPage.h"

#include <QWidget>

#include <functional>
#include <memory>

class CAppVarsManager;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
struct __avm_field_;

/// Thread: GUI. Works on a store of its own over appvars.zoldb, open while the page lives; edits
/// stay in memory until SaveOptions.
class CPageFieldnameOpts : public QWidget, public OptionsPage {
    Q_OBJECT
public:
    /// Opens the variable viewer over a store and a task type ("查询"); the button stays disabled
    /// while none is installed.
    using ViewerOpener = std::function<void(QWidget* parent, CAppVarsManager& store, int taskType)>;
    static void SetViewerOpener(ViewerOpener opener);

    explicit CPageFieldnameOpts(QWidget* parent = nullptr);
    ~CPageFieldnameOpts() override;

    std::optional<OptionsFieldError> CheckFields() const override { return std::nullopt; }
    void SaveOptions() override;
    void RestoreDefaults() override;

    /// "修改" and "恢复默认" of the selected variable.
    void OnApplyEdit();
    void OnRestoreVariable();

private:
    void FillList();
    void ShowVariable();
    __avm_field_* Selected() const;
    void ReplaceSelectedText();

    std::unique_ptr<CAppVarsManager> m_store;
    QComboBox* m_taskType = nullptr;
    QListWidget* m_list = nullptr;
    QLineEdit* m_newName = nullptr;
    QCheckBox* m_output = nullptr;
    QLineEdit* m_programName = nullptr;
    QLineEdit* m_initialValue = nullptr;
    QCheckBox* m_parameter = nullptr;
    QPushButton* m_query = nullptr;
};
