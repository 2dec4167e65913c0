// The variable viewer's columns and filters.
#include "CDlgVarViewer.h"

#include "CAppVarsManager.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace {

// The kind index is the "变量类型" combo's current index, in its item order: 1 "普通" passes only
// variables with none of the three flags set, 2 "可显示" tests the display flag, 3 "可输出" the output
// flag and 4 "作为参数" the parameter flag. 0 "全部" and any other index, such as -1 from an empty
// combo, pass everything.
bool PassesKind(const __avm_field_* v, int kind)
{
    switch (kind) {
    case 1: return !v->outputFlag && !v->displayFlag && !v->parameterFlag;
    case 2: return v->displayFlag != 0;
    case 3: return v->outputFlag != 0;
    case 4: return v->parameterFlag != 0;
    default: return true;
    }
}

// The type index follows the "数据类型" combo's item order. 5 "非文本" passes every type except AVM_TEXT,
// so booleans, integers and reals all pass, while 0 "不限" and any other index pass everything.
bool PassesType(const __avm_field_* v, int type)
{
    switch (type) {
    case 1: return v->type == AVM_BOOLEAN;
    case 2: return v->type == AVM_INTEGER;
    case 3: return v->type == AVM_REAL;
    case 4: return v->type == AVM_TEXT;
    case 5: return v->type != AVM_TEXT;
    default: return true;
    }
}

// Any type other than the three named ones shows as "文本", AVM_TEXT included.
QString TypeText(int type)
{
    switch (type) {
    case AVM_BOOLEAN: return QStringLiteral("布尔");
    case AVM_INTEGER: return QStringLiteral("整数");
    case AVM_REAL: return QStringLiteral("实数");
    default: return QStringLiteral("文本");
    }
}

// Any non-zero flag shows as "是", not only 1.
QString Flag(int flag) { return flag ? QStringLiteral("是") : QStringLiteral("否"); }

}  // namespace

CDlgVarViewer::CDlgVarViewer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgVarViewer"));
    setWindowTitle(QStringLiteral("可用变量一览"));
    resize(560, 420);
    // The table starts with no rows; Fill inserts them.
    m_list = new QTableWidget(0, 8, this);
    // Each pair is a column title and its width in pixels. The array order is the column order,
    // which the cells built in Fill must follow.
    const std::pair<const char*, int> columns[] = {{"序号", 39},   {"名称", 60},   {"程序名", 66}, {"数据类型", 66},
                                                   {"当前值", 66}, {"可输出", 55}, {"可显示", 55}, {"作为参数", 60}};
    QStringList titles;
    for (const auto& [title, width] : columns)
        titles << QString::fromUtf8(title);
    m_list->setHorizontalHeaderLabels(titles);
    // The bound 8 must match both the table's column count and the length of the columns array.
    for (int i = 0; i < 8; ++i)
        m_list->setColumnWidth(i, columns[i].second);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_kind = new QComboBox(this);
    for (const char* name : {"全部", "普通", "可显示", "可输出", "作为参数"})
        m_kind->addItem(QString::fromUtf8(name));
    m_type = new QComboBox(this);
    for (const char* name : {"不限", "真假(布尔)", "整数", "实数", "文本", "非文本"})
        m_type->addItem(QString::fromUtf8(name));
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_list, 0, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("变量类型"), this), 1, 0);
    layout->addWidget(m_kind, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("数据类型"), this), 1, 2);
    layout->addWidget(m_type, 1, 3);
    // qOverload picks the int overload of currentIndexChanged, so changing either filter refills
    // the list at once; Fill ignores the index and reads both combos itself.
    connect(m_kind, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDlgVarViewer::Fill);
    connect(m_type, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDlgVarViewer::Fill);
}

CDlgVarViewer::~CDlgVarViewer() = default;

// Refilling on every show picks up the store and category that the opener set before exec(), and
// the values current at that moment.
void CDlgVarViewer::showEvent(QShowEvent* event)
{
    Fill();
    QDialog::showEvent(event);
}

void CDlgVarViewer::Fill()
{
    // Without a store the list is left as it is, including any rows from an earlier fill.
    if (!m_store)
        return;
    m_list->setRowCount(0);
    // n counts the rows that pass. It is the new row's index, and n + 1 is its shown number, so
    // numbering stays consecutive after filtering: if only store items 0 and 3 pass, they show as
    // 1 and 2.
    int n = 0;
    for (int i = 0; i < m_store->GetCount(); ++i) {
        const __avm_field_* v = m_store->GetAt(i);
        // The category must match exactly. With the default -1 no variable shows unless the store
        // holds one with category -1.
        if (v->category != m_category || !PassesKind(v, m_kind->currentIndex()) || !PassesType(v, m_type->currentIndex()))
            continue;
        m_list->insertRow(n);
        const QString cells[] = {QString::number(n + 1),
                                 QString::fromStdString(v->displayName),
                                 QString::fromStdString(CAppVarsManager::GetProgramName(v)),
                                 TypeText(v->type),
                                 QString::fromStdString(CAppVarsManager::FormatValue(v)),
                                 Flag(v->outputFlag),
                                 Flag(v->displayFlag),
                                 Flag(v->parameterFlag)};
        // The loop runs over the eight cells in column order.
        for (int c = 0; c < 8; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 0 || c >= 5)  // the number and the three flags are centred
                item->setTextAlignment(Qt::AlignCenter);
            m_list->setItem(n, c, item);
        }
        ++n;
    }
}
