// The six result pages of the report pane: a status label over rows of caption and value.
#pragma once

#include <QWidget>

#include <vector>

class CLabelUrl;
class QLabel;
class QLineEdit;
class ResultPageModel;
struct ReportAppearance;

/// Shows one ResultPageModel (borrowed; the report pane owns both). Enter and Esc do nothing.
/// Thread: GUI.
class CPageDisp : public QWidget {
    Q_OBJECT
public:
    CPageDisp(ResultPageModel& model, QWidget* parent);

    /// Pushes the model's status, colour, captions and values to the controls.
    void Sync();
    /// The status label takes the text colour, background and font of the appearance.
    void ApplyAppearance(const ReportAppearance& appearance);

    CLabelUrl* StatusLabel() const { return m_status; }
    QLineEdit* ValueBox(int row) const { return m_values[static_cast<std::size_t>(row)]; }
    QLabel* CaptionLabel(int row) const { return m_captions[static_cast<std::size_t>(row)]; }
    ResultPageModel& Model() const { return m_model; }

private:
    ResultPageModel& m_model;
    CLabelUrl* m_status = nullptr;
    std::vector<QLabel*> m_captions;
    std::vector<QLineEdit*> m_values;
};

// The pages by task type; they differ only in the model they show.
class CPageDispGeneric : public CPageDisp { using CPageDisp::CPageDisp; };
class CPageDispQualityInspect : public CPageDisp { using CPageDisp::CPageDisp; };
class CPageDispPieceCount : public CPageDisp { using CPageDisp::CPageDisp; };
class CPageDispMeasure : public CPageDisp { using CPageDisp::CPageDisp; };
class CPageDispClassify : public CPageDisp { using CPageDisp::CPageDisp; };
class CPageDispAlignPos : public CPageDisp { using CPageDisp::CPageDisp; };
