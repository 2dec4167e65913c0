// The Options dialog's sight page ("视场相关").
#pragma once

#include "OptionsPage.h"
#include "SightOptions.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

/// Thread: GUI. After OK the options command hands ForSights() to every open sight.
class CPageSightOpts : public QWidget, public OptionsPage {
    Q_OBJECT
public:
    explicit CPageSightOpts(QWidget* parent = nullptr);

    std::optional<OptionsFieldError> CheckFields() const override;
    void SaveOptions() override;
    void RestoreDefaults() override;

    /// The values the open sights take over: the page's members as taken at the last save.
    SightOptionValues ForSights() const { return m_options.ForSights(); }

private:
    void ShowValues();
    void TakeValues();
    QLineEdit* AddNumber(int id, int* member);
    QCheckBox* AddCheck(int id, const char* caption, int* member);
    QComboBox* AddChoice(int id, const QStringList& items, int* member);

    SightOptions m_options;
    std::vector<std::pair<QLineEdit*, int*>> m_numbers;  // exchange order
    std::vector<std::pair<QCheckBox*, int*>> m_checks;
    std::vector<std::pair<QComboBox*, int*>> m_lists;
    QSlider* m_magnifierSize = nullptr;
    QSlider* m_magnifierTimes = nullptr;
    QLineEdit* m_maxRecordTime = nullptr;
};
