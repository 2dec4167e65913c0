// A result page's controls.
#include "CPageDisp.h"

#include "CLabelUrl.h"
#include "ReportPaneState.h"
#include "ResultPageModel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Unpacks a 0x00BBGGRR value: the low byte is red, the next byte green and the third blue. For
// example, 0x0000FF00 gives (0, 255, 0).
QColor FromColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

CPageDisp::CPageDisp(ResultPageModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    m_status = new CLabelUrl(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setMinimumHeight(60);
    layout->addWidget(m_status, 2);
    auto* grid = new QGridLayout;
    // One caption and value row is made for each field the model has now; fields added to the
    // model later get no row.
    const std::vector<ResultPageField> fields = model.Fields();
    for (int row = 0; row < static_cast<int>(fields.size()); ++row) {
        auto* caption = new QLabel(fields[static_cast<std::size_t>(row)].caption, this);
        // Task type 3 right-aligns the captions; every other type left-aligns them.
        caption->setAlignment(model.TaskType() == 3 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        auto* value = new QLineEdit(this);
        value->setReadOnly(true);
        value->setAlignment(Qt::AlignCenter);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        m_captions.push_back(caption);
        m_values.push_back(value);
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    Sync();
}

void CPageDisp::Sync()
{
    // Without a status, the label keeps the text it already has.
    if (m_model.HasStatus())
        m_status->SetLabel(m_model.Status(), QString(), false);
    // The colour is applied even when there is no status, so the old text can still change colour.
    m_status->SetTextColor(FromColorRef(m_model.TextColour()));  // repaints at once
    const std::vector<ResultPageField> fields = m_model.Fields();
    // Bounded by both counts, so a model whose field list changed since construction only fills
    // the rows that exist.
    for (std::size_t i = 0; i < fields.size() && i < m_values.size(); ++i) {
        m_captions[i]->setText(fields[i].caption);
        m_values[i]->setText(fields[i].value);
    }
}

void CPageDisp::ApplyAppearance(const ReportAppearance& a)
{
    m_status->SetTextColor(FromColorRef(a.textColour));
    m_status->SetBackColor(FromColorRef(a.backColour));
    m_status->SetTextFont(a.face, a.fontSize, a.alignFlags, a.style);
    // Sync runs last, so the status text colour ends up as the model's TextColour, not the
    // appearance's textColour.
    Sync();
}
