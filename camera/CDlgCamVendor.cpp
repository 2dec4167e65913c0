// The vendor dialog: a sorted check list over the vendor table.
#include "CDlgCamVendor.h"

#include "AddCameraModel.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QListWidget>
#include <QVBoxLayout>

// Builds one checkable, unchecked row per vendor table entry.
CDlgCamVendor::CDlgCamVendor(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("实体相机厂商"));
    m_list = new QListWidget(this);
    // Sorting reorders the display rows, so each item keeps its table index in UserRole.
    m_list->setSortingEnabled(true);
    const std::vector<CameraVendorRow>& table = CameraVendorTable();
    for (std::size_t row = 0; row < table.size(); ++row) {
        auto* item = new QListWidgetItem(QString::fromUtf8(table[row].text));
        // OnOK reads this index back to find the row's module.
        item->setData(Qt::UserRole, static_cast<int>(row));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_list->addItem(item);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgCamVendor::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CDlgCamVendor::~CDlgCamVendor() = default;

// Collects the module of each checked row in sorted list order. With none checked, m_modules is
// empty and the dialog still accepts.
void CDlgCamVendor::OnOK()
{
    m_modules.clear();
    const std::vector<CameraVendorRow>& table = CameraVendorTable();
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem* item = m_list->item(i);
        if (item->checkState() == Qt::Checked)
            m_modules << QString::fromUtf8(table[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())].module);
    }
    accept();
}
