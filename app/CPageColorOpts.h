// The Options dialog's appearance page ("外观").
#pragma once

#include "AppearanceOptions.h"
#include "OptionsPage.h"

#include <QWidget>

#include <vector>

class CLabelUrl;
class QCheckBox;
class QComboBox;
class QLineEdit;

/// Thread: GUI. Colour lists show the named-colour rows; the result font goes through the font window.
class CPageColorOpts : public QWidget, public OptionsPage {
    Q_OBJECT
public:
    explicit CPageColorOpts(QWidget* parent = nullptr);

    std::optional<OptionsFieldError> CheckFields() const override;
    void SaveOptions() override;
    void RestoreDefaults() override;

    const AppearanceOptions& Options() const { return m_options; }

private:
    void ShowValues();
    void TakeValues();
    void RefreshPreview();
    void OnFontWindow();
    QComboBox* AddColour(int id, int* member);
    QComboBox* AddChoice(int id, const QStringList& items, int* member);
    QLineEdit* AddNumber(int id, int* member);

    AppearanceOptions m_options;
    std::vector<std::pair<QComboBox*, int*>> m_lists;   // colour and style lists: selection index
    std::vector<std::pair<QLineEdit*, int*>> m_numbers; // in the page's exchange order
    QCheckBox* m_showText = nullptr;
    CLabelUrl* m_preview = nullptr;
};
