// The project parameters grid: a name column and a value column (booleans as a choice of 是 and 否).
#include "CDlgProjParams.h"

#include "AppGlobals.h"
#include "MessageBoxSeam.h"
#include "ProjectParameters.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The value cell stores a raw pointer to its variable under this role, and OnItemChanged reads it
// back.
constexpr int kFieldRole = Qt::UserRole + 1;

}  // namespace

// Builds an empty two-column grid. Rows are added only by Initialise on the first show.
CDlgProjParams::CDlgProjParams(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgProjParams"));
    setWindowTitle(QStringLiteral("检测参数"));
    resize(300, 360);
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("参数值")});
    m_grid->setColumnWidth(0, 80);
    m_grid->setColumnWidth(1, 160);
    m_grid->verticalHeader()->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    // Connected before any rows exist. m_filling keeps the texts that the code itself writes from
    // being handled as user edits.
    connect(m_grid, &QTableWidget::itemChanged, this, &CDlgProjParams::OnItemChanged);
}

CDlgProjParams::~CDlgProjParams() = default;

void CDlgProjParams::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        Initialise();
    QDialog::showEvent(event);
}

bool CDlgProjParams::Initialise()
{
    // Set before opening, so a failed open is not retried on the next show, and the grid then
    // stays empty.
    m_initialised = true;
    // The store opens for the task type as it is at this moment and stays open until Finish.
    if (!m_store.Open((AppFolder + QStringLiteral("/appvars.zoldb")).toStdString(), InspectTaskType.load())) {
        ShowMessage(QStringLiteral("致命错误，变量管理文件无法打开！"), MsgButtons::Ok, MsgIcon::Error,
                    QStringLiteral("系统错误"));
        return false;
    }
    m_filling = true;
    for (int i = 0; i < m_store.GetCount(); ++i) {
        __avm_field_* v = m_store.GetAt(i);
        // Only variables flagged as parameters get a row, in the store's order.
        if (!v->parameterFlag)
            continue;
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        auto* name = new QTableWidgetItem(QString::fromStdString(v->displayName));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(row, 0, name);
        auto* value = new QTableWidgetItem(ParameterText(v));
        // The pointer belongs to the store and is only usable while the store is open.
        value->setData(kFieldRole, QVariant::fromValue<void*>(v));
        m_grid->setItem(row, 1, value);
        if (v->type == AVM_BOOLEAN) {
            auto* choice = new QComboBox(m_grid);  // only the two options, no free text
            choice->addItems({QStringLiteral("是"), QStringLiteral("否")});
            choice->setCurrentIndex(v->intValue ? 0 : 1);
            // A choice in the combo writes its text into the value item under it. That emits
            // itemChanged, and OnItemChanged then stores the value.
            connect(choice, &QComboBox::currentTextChanged, this, [value](const QString& text) { value->setText(text); });
            m_grid->setCellWidget(row, 1, choice);
        }
    }
    m_filling = false;
    return true;
}

void CDlgProjParams::OnItemChanged(QTableWidgetItem* item)
{
    if (m_filling || item->column() != 1)
        return;
    auto* variable = static_cast<__avm_field_*>(item->data(kFieldRole).value<void*>());
    // StoreParameterText returns the text to show on success. With no value returned, the row
    // falls back to the variable's current text.
    const std::optional<QString> shown = StoreParameterText(m_store, variable, item->text());
    // Stops the text written back below from entering this handler again.
    m_filling = true;
    item->setText(shown.value_or(ParameterText(variable)));  // the row shows what was stored
    m_filling = false;
}

bool CDlgProjParams::Finish()
{
    // A store that never opened (never shown, or the open failed) counts as saved.
    if (!m_store.IsOpen())
        return true;
    const bool saved = m_store.Save();
    // Closed even after a failed save, so a second call finds it shut and returns true.
    m_store.Close();
    if (!saved)
        ShowMessage(QStringLiteral("检测参数保存失败"), MsgButtons::Ok, MsgIcon::Error, QStringLiteral("系统错误"));
    return saved;
}

void CDlgProjParams::done(int result)
{
    // Accept, reject, Escape and the close button all pass through done, so each way of closing
    // saves.
    Finish();
    QDialog::done(result);
}
