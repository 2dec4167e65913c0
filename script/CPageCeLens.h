// The calculator's lens page: sensor, resolution and two of three optical quantities give the third.
#pragma once

#include "LensCalculator.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

/// Child page of the calculator window, shown by its "选型" button. Fields start at LensValues'
/// defaults with the "1/2.5英寸" sensor selected; Enter and Escape do nothing here (they never
/// reach the calculator's buttons). Children are named for tests: "sensor", "pixelSize",
/// "resolutionWidth", "resolutionHeight", "focalLength", "workingDistance", "fovWidth",
/// "fovHeight", "result". Thread: GUI.
class CPageCeLens : public QWidget {
    Q_OBJECT
public:
    explicit CPageCeLens(QWidget* parent = nullptr);
    ~CPageCeLens() override;

    /// Reads the fields, computes the chosen quantity and shows it with the result text. Called by
    /// the calculator's button 1067 while this page is shown.
    void CalculateLens();
    /// The last result text as computed (lines end in CR LF); empty before the first calculation.
    const std::string& ResultText() const { return m_resultText; }
    /// The mode's radio button; ids are the LensMode values.
    QButtonGroup* ModeButtons() const { return m_mode; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadControls();
    void ShowValues();
    void ShowPixelSize();
    void OnSensorChanged();
    void OnResolutionWidthEdited();
    void OnResolutionHeightEdited();
    void OnModeChosen(int mode);

    LensValues m_values;
    std::string m_resultText;
    QComboBox* m_sensor = nullptr;
    QLineEdit* m_pixelSize = nullptr;
    QLineEdit* m_resolutionWidth = nullptr;
    QLineEdit* m_resolutionHeight = nullptr;
    QLineEdit* m_focalLength = nullptr;
    QLineEdit* m_workingDistance = nullptr;
    QLineEdit* m_fovWidth = nullptr;
    QLineEdit* m_fovHeight = nullptr;
    QPlainTextEdit* m_result = nullptr;
    QButtonGroup* m_mode = nullptr;
};
