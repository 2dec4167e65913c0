// The toolbar chooser's rows and its "确定".
#include "CDlgShowBars.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CDlgShowBars::CDlgShowBars(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("更多工具栏"));
    setObjectName(QStringLiteral("CDlgShowBars"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list1025"));
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("button1034"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // OK goes through OnConfirm, which copies the ticks back before accepting. Cancel and Esc only
    // reject, leaving every visible flag as the opener set it.
    connect(ok, &QPushButton::clicked, this, &CDlgShowBars::OnConfirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(360, 320);
}

void CDlgShowBars::showEvent(QShowEvent* event)
{
    // Rows are built only once, so showing the dialog again does not add them twice.
    if (!m_initialised)
        OnInitDialog();  // the opener fills the entries after construction
    m_initialised = true;
    QDialog::showEvent(event);
}

void CDlgShowBars::OnInitDialog()
{
    // Free entries get no row, so the rows follow the used entries in m_entries order.
    for (const ToolbarEntry& entry : m_entries) {
        if (!entry.caption)
            continue;
        auto* row = new QListWidgetItem(QString::fromUtf8(entry.caption), m_list);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        row->setCheckState(entry.visible ? Qt::Checked : Qt::Unchecked);
    }
}

void CDlgShowBars::OnConfirm()
{
    Q_ASSERT(m_list->count() <= kMaxEntries);
    int row = 0;
    // row counts only captioned entries, matching the rows OnInitDialog made in the same order;
    // free entries keep their flag.
    for (ToolbarEntry& entry : m_entries)
        if (entry.caption)
            entry.visible = m_list->item(row++)->checkState() == Qt::Checked;
    accept();
}
