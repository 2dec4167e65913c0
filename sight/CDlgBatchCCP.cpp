// The batch dialog and the sight list dialog.
#include "CDlgBatchCCP.h"

#include "ListTransfer.h"

#include "CSightView.h"
#include "CUCObj.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// This item data role holds the list bit (SL_MARK, SL_MEASURE or SL_TOOL) for the list each name
// came from.
constexpr int kListRole = Qt::UserRole + 1;

// Sorting is on, so items are shown, and later read, in name order whatever order they were added
// in.
QListWidget* SortedList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSortingEnabled(true);
    return list;
}

QPushButton* Button(QWidget* parent, const char* text)
{
    return new QPushButton(QString::fromUtf8(text), parent);
}

}  // namespace

CDlgBatchCCP::CDlgBatchCCP(CSightView* view, int workMode, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("批量处理"));
    m_left = SortedList(this, "unchosen");
    m_right = SortedList(this, "chosen");
    // Marks are always offered. Work mode -1 adds the measuring list and -5 adds the tool list;
    // any other mode offers marks alone. Without a view both lists start empty.
    if (view) {
        std::vector<std::pair<const SightElementList*, int>> lists{{&view->GetMarkList(), SL_MARK}};
        if (workMode == -1)
            lists.push_back({&view->GetMeasureList(), SL_MEASURE});
        else if (workMode == -5)
            lists.push_back({&view->GetToolList(), SL_TOOL});
        for (const auto& [list, bit] : lists)
            for (const auto& element : *list) {
                auto* item = new QListWidgetItem(QString::fromStdString(element->GetName()));
                item->setData(kListRole, bit);
                m_left->addItem(item);
            }
    }
    // The arrow buttons move rows between the lists through MoveSelectedRow and MoveAllRows. The
    // right list is the chosen side.
    QPushButton* addOne = Button(this, ">");
    QPushButton* addAll = Button(this, ">>");
    QPushButton* removeOne = Button(this, "<");
    QPushButton* removeAll = Button(this, "<<");
    QPushButton* moveTo = Button(this, "移动到");
    QPushButton* copyTo = Button(this, "复制到");
    QPushButton* cancel = Button(this, "取消");
    moveTo->setDefault(true);  // Enter moves
    connect(addOne, &QPushButton::clicked, this, &CDlgBatchCCP::OnAddOne);
    connect(addAll, &QPushButton::clicked, this, &CDlgBatchCCP::OnAddAll);
    connect(removeOne, &QPushButton::clicked, this, &CDlgBatchCCP::OnRemoveOne);
    connect(removeAll, &QPushButton::clicked, this, &CDlgBatchCCP::OnRemoveAll);
    connect(moveTo, &QPushButton::clicked, this, &CDlgBatchCCP::OnMoveTo);
    connect(copyTo, &QPushButton::clicked, this, &CDlgBatchCCP::OnCopyTo);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* arrows = new QVBoxLayout;
    for (QPushButton* b : {addOne, addAll, removeOne, removeAll})
        arrows->addWidget(b);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QString::fromUtf8("未选控件（算子）"), this), 0, 0);
    grid->addWidget(new QLabel(QString::fromUtf8("已选控件（算子）"), this), 0, 2);
    grid->addWidget(m_left, 1, 0);
    grid->addLayout(arrows, 1, 1);
    grid->addWidget(m_right, 1, 2);
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : {moveTo, copyTo, cancel})
        actions->addWidget(b);
    grid->addLayout(actions, 2, 0, 1, 3);
}

CDlgBatchCCP::~CDlgBatchCCP() = default;

void CDlgBatchCCP::OnAddOne() { MoveSelectedRow(m_left, m_right); }

void CDlgBatchCCP::OnRemoveOne() { MoveSelectedRow(m_right, m_left); }

void CDlgBatchCCP::OnAddAll() { MoveAllRows(m_left, m_right); }

void CDlgBatchCCP::OnRemoveAll() { MoveAllRows(m_right, m_left); }

void CDlgBatchCCP::Close(int operation)
{
    // With nothing chosen, move or copy leaves the dialog open and leaves Chosen() and Operation()
    // unchanged.
    if (m_right->count() == 0)
        return;
    m_operation = operation;
    // Rows are read from the top of the sorted right list down, each with the bit stored at
    // construction. A name found in two lists therefore stays two separate entries.
    m_chosen.clear();
    for (int i = 0; i < m_right->count(); ++i)
        m_chosen.emplace_back(m_right->item(i)->text(), m_right->item(i)->data(kListRole).toInt());
    accept();
}

// Each of these only records its operation number through Close; acting on it is up to whoever
// reads Operation().
void CDlgBatchCCP::OnMoveTo() { Close(0); }
void CDlgBatchCCP::OnCopyTo() { Close(1); }

CDlgSightList::CDlgSightList(const QStringList& sightNames, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("视场列表"));
    m_list = SortedList(this, "sights");
    // Multi-selection lets a click toggle a line without a modifier key, so several sights can be
    // chosen.
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->addItems(sightNames);
    QPushButton* ok = Button(this, "确定");
    QPushButton* cancel = Button(this, "取消");
    connect(ok, &QPushButton::clicked, this, &CDlgSightList::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* actions = new QHBoxLayout;
    actions->addWidget(ok);
    actions->addWidget(cancel);
    layout->addLayout(actions);
}

CDlgSightList::~CDlgSightList() = default;

void CDlgSightList::OnOK()
{
    m_chosen.clear();
    // The loop runs from the last row up, which is why Chosen() lists sights from the last line to
    // the first.
    for (int i = m_list->count() - 1; i >= 0; --i)
        if (m_list->item(i)->isSelected())
            m_chosen << m_list->item(i)->text();
    if (!m_chosen.isEmpty())
        accept();
}
