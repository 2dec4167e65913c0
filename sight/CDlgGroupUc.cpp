// The inspection-package dialog's lists, arrows and name checks.
#include "CDlgGroupUc.h"

#include "CSightView.h"
#include "CUCObj.h"
#include "CanvasObjectHelpers.h"
#include "ListTransfer.h"
#include "MessageBoxSeam.h"
#include "SightNames.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Unlike the batch dialog's lists, these allow only one selected row at a time.
QListWidget* SortedList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

}  // namespace

CDlgGroupUc::CDlgGroupUc(CSightView* view, int workMode, QWidget* parent) : QDialog(parent), m_view(view)
{
    setObjectName(QStringLiteral("CDlgGroupUc"));
    setWindowTitle(QStringLiteral("检测包"));
    m_left = SortedList(this, "list1154");
    m_right = SortedList(this, "list1139");
    // The package name starts as "pack". The left list is filled only in work mode -5; in any
    // other mode no tool can be chosen.
    m_name = new QLineEdit(QStringLiteral("pack"), this);
    m_name->setObjectName(QStringLiteral("edit1147"));
    if (view && workMode == -5)
        for (const auto& tool : view->GetToolList())
            m_left->addItem(QString::fromStdString(tool->GetName()));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("可用算子"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("已选算子"), this), 0, 2);
    grid->addWidget(m_left, 1, 0, 4, 1);
    grid->addWidget(m_right, 1, 2, 4, 1);
    // Captureless lambdas convert to plain function pointers, so one table drives all four arrow
    // buttons. They are placed in rows 1 to 4, beside the lists.
    const std::pair<const char*, void (*)(CDlgGroupUc*)> arrows[] = {
        {">", [](CDlgGroupUc* d) { MoveSelectedRow(d->m_left, d->m_right); }},
        {">>", [](CDlgGroupUc* d) { MoveAllRows(d->m_left, d->m_right); }},
        {"<", [](CDlgGroupUc* d) { MoveSelectedRow(d->m_right, d->m_left); }},
        {"<<", [](CDlgGroupUc* d) { MoveAllRows(d->m_right, d->m_left); }},
    };
    int row = 1;
    for (const auto& [text, act] : arrows) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        // The pointer is copied into the capture because a structured binding cannot be captured
        // directly before C++20.
        connect(button, &QPushButton::clicked, this, [this, act = act] { act(this); });
        grid->addWidget(button, row++, 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("新包名称"), this), 5, 0);
    grid->addWidget(m_name, 5, 1, 1, 2);
    auto* confirm = new QPushButton(QStringLiteral("确认"), this);
    confirm->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    grid->addWidget(confirm, 6, 1);
    grid->addWidget(cancel, 6, 2);
    connect(confirm, &QPushButton::clicked, this, &CDlgGroupUc::OnConfirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgGroupUc::~CDlgGroupUc() = default;

void CDlgGroupUc::OnConfirm()
{
    // The assert fires only in debug builds; the check below keeps release builds from using a
    // null view.
    Q_ASSERT(m_view);
    const QString name = m_name->text().trimmed();
    if (name.isEmpty() || !m_view)
        return;
    // Chosen() is filled before the later checks, so after a refused confirm it still holds the
    // right list's names, in sorted order.
    m_chosen.clear();
    for (int i = 0; i < m_right->count(); ++i)
        m_chosen << m_right->item(i)->text();
    if (m_chosen.isEmpty())
        return;
    // Checks run in a set order. An empty name or no chosen tool returns silently; a bad
    // identifier and a name clash each show a message. In every case the dialog stays open.
    if (!IsValidIdentifier(name)) {
        ShowMessage(QStringLiteral("名称含不规范字符"));
        return;
    }
    std::vector<const CUCObj*> objects;
    // The clash test covers the sight's measuring elements, tools, marks and spare objects
    // together.
    for (const SightElementList* list : {&m_view->GetMeasureList(), &m_view->GetToolList(), &m_view->GetMarkList(),
                                         &m_view->GetSpareList()})
        for (const auto& object : *list)
            objects.push_back(object.get());
    if (IsObjectNameUsed(objects, name)) {
        ShowMessage(QStringLiteral("名称发生冲突"));
        return;
    }
    accept();
}
