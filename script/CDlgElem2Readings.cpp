// The reading picker: its sorted list and the pick.
#include "CDlgElem2Readings.h"

#include "ZkReadings.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CDlgElem2Readings::CDlgElem2Readings(const std::vector<ScriptCanvasObject>& objects, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("二次元读数"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("readings"));
    // With sorting on, each added row lands in sorted place, so rows read alphabetically by
    // "element.tag" rather than in the order of the objects or their readings.
    m_list->setSortingEnabled(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(408, 250);  // the dialog's 272 x 153 units at the usual font

    // OK goes to OnConfirm instead of straight to accept, so pressing it with nothing selected
    // leaves the dialog open.
    connect(ok, &QPushButton::clicked, this, &CDlgElem2Readings::OnConfirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnConfirm(); });
    // The objects are read only here and not kept, so the list never changes after construction.
    FillReadings(objects);
}

CDlgElem2Readings::~CDlgElem2Readings() = default;

void CDlgElem2Readings::FillReadings(const std::vector<ScriptCanvasObject>& objects)
{
    m_list->clear();
    for (const ScriptCanvasObject& object : objects) {
        // Objects whose kind is not a measuring kind add no rows.
        if (!IsMeasuringObjectKind(object.kind))
            continue;
        const QString element = QString::fromStdString(object.name);
        // Adds one row per reading index from 0 to zrdGetCount-1. For an element "A" with tags "x"
        // and "y" this adds "A.x" and "A.y". Equal names give equal rows.
        for (int j = 0; j < zrdGetCount(object.readings); ++j)
            m_list->addItem(element + QLatin1Char('.') + QString::fromUtf8(zrdGetTag(object.readings, j)));
    }
}

void CDlgElem2Readings::OnConfirm()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;  // stays open until a reading is chosen or Cancel
    // The list keeps its default single selection, so front() is the one chosen row. Its text is
    // stored exactly as shown, for example "A.x".
    m_strReading = selected.front()->text();
    accept();
}
