// The Options dialog's general page ("常规").
#pragma once

#include "GeneralOptions.h"
#include "OptionsPage.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

/// Thread: GUI. Loads its keys when built; writes them only through SaveOptions.
class CPageGenericOpts : public QWidget, public OptionsPage {
    Q_OBJECT
public:
    explicit CPageGenericOpts(QWidget* parent = nullptr);

    std::optional<OptionsFieldError> CheckFields() const override;
    void SaveOptions() override;
    void RestoreDefaults() override;

private:
    void ShowValues();
    void TakeValues();
    void OnChooseFolder(QLineEdit* edit);
    void OnClearImages();
    void OnExportImages();
    // Creates a check box, records it in m_checks with the int it is tied to, and returns it so
    // the caller can place it in a layout.
    QCheckBox* AddCheck(int id, const char* caption, int* member);

    // The option values this page edits; the controls' values reach its keys only through
    // SaveOptions.
    GeneralOptions m_options;
    // Each check box paired with the int it is exchanged with; every pointed-to int must stay
    // valid while the page uses this list.
    std::vector<std::pair<QCheckBox*, int*>> m_checks;
    QLineEdit* m_logImagePath = nullptr;
    QLineEdit* m_recordPath = nullptr;
    QLineEdit* m_maxImageSize = nullptr;
    QLineEdit* m_maxImageCount = nullptr;
    QComboBox* m_imageFormat = nullptr;
};
