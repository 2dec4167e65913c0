// The unit dialog.
#include "CDlgUnit.h"

#include "CSightView.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
// Each line's index is the unit code given to `SetUnit`, so this order must match the view's
// codes, pixel first at 0.
const char* const kUnitLines[] = {"像素(pix)", "毫米(mm)", "英寸(inch)", "厘米(cm)",
                                  "米(m)",     "千米(km)", "微米(um)",   "纳米(nm)"};
}

CDlgUnit::CDlgUnit(CSightView* view, QWidget* parent) : QDialog(parent), m_view(view)
{
    setWindowTitle(QString::fromUtf8("更多单位"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("units"));
    for (const char* line : kUnitLines)
        m_list->addItem(QString::fromUtf8(line));
    // With no view, or a view unit outside these eight rows, no row is selected and OK stays inert
    // until the operator picks one.
    if (m_view && m_view->GetUnit() >= 0 && m_view->GetUnit() < m_list->count())
        m_list->setCurrentRow(m_view->GetUnit());
    else
        m_list->setCurrentRow(-1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgUnit::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click goes through the same checks as OK.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CDlgUnit::OnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

CDlgUnit::~CDlgUnit() = default;

void CDlgUnit::OnOK()
{
    const int row = m_list->currentRow();
    // A current row without a selection does not count, so the view is never set to an unselected
    // unit.
    if (row < 0 || m_list->selectedItems().isEmpty())
        return;
    // With a null view the dialog still closes as accepted.
    if (m_view)
        m_view->SetUnit(row);
    accept();
}

bool ShowUnitDialog(CSightView* view, QWidget* parent)
{
    CDlgUnit dialog(view, parent);
    return dialog.exec() == QDialog::Accepted;
}
