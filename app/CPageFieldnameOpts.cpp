// The inspection-variable page: the variables of a task type, their names, values and flags.
#include "CPageFieldnameOpts.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "AvmField.h"
#include "CAppVarsManager.h"
#include "VariableEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// A function-local static, shared by every page instance; it is empty until SetViewerOpener
// installs one.
CPageFieldnameOpts::ViewerOpener& Opener()
{
    static CPageFieldnameOpts::ViewerOpener opener;
    return opener;
}

// Each list item carries a raw pointer to its record in m_store. The pointer stays usable only
// while the store keeps its records, which is as long as the page lives.
constexpr int kRecordRole = Qt::UserRole;

}  // namespace

void CPageFieldnameOpts::SetViewerOpener(ViewerOpener opener) { Opener() = std::move(opener); }

CPageFieldnameOpts::CPageFieldnameOpts(QWidget* parent) : QWidget(parent), m_store(std::make_unique<CAppVarsManager>())
{
    setObjectName(QStringLiteral("CPageFieldnameOpts"));
    auto* grid = new QGridLayout(this);
    m_taskType = new QComboBox(this);
    m_taskType->setObjectName(QStringLiteral("combo1095"));
    m_taskType->addItems({QStringLiteral("默认"), QStringLiteral("质量检测"), QStringLiteral("产品点数"),
                          QStringLiteral("尺寸测量"), QStringLiteral("产品分类"), QStringLiteral("目标对位")});
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list1025"));
    m_newName = new QLineEdit(this);
    m_newName->setObjectName(QStringLiteral("edit1096"));
    m_output = new QCheckBox(QStringLiteral("输出变量值"), this);
    m_output->setObjectName(QStringLiteral("check1143"));
    m_programName = new QLineEdit(this);
    m_programName->setObjectName(QStringLiteral("edit1098"));
    m_programName->setReadOnly(true);
    m_initialValue = new QLineEdit(this);
    m_initialValue->setObjectName(QStringLiteral("edit1097"));
    m_parameter = new QCheckBox(QStringLiteral("作为检测参数（常量）"), this);
    m_parameter->setObjectName(QStringLiteral("check1144"));
    auto* apply = new QPushButton(QStringLiteral("修改"), this);
    apply->setObjectName(QStringLiteral("button1004"));
    auto* restore = new QPushButton(QStringLiteral("恢复默认"), this);
    restore->setObjectName(QStringLiteral("button1005"));
    m_query = new QPushButton(QStringLiteral("查询"), this);
    m_query->setObjectName(QStringLiteral("button1186"));
    // Decided once, at construction: an opener installed after the page is built does not enable
    // the button.
    m_query->setEnabled(static_cast<bool>(Opener()));

    grid->addWidget(new QLabel(QStringLiteral("检测类型"), this), 0, 0);
    grid->addWidget(m_taskType, 0, 1);
    grid->addWidget(m_list, 1, 0, 7, 2);
    grid->addWidget(new QLabel(QStringLiteral("新名称"), this), 1, 2);
    grid->addWidget(m_newName, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("程序名"), this), 2, 2);
    grid->addWidget(m_programName, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("初始值"), this), 3, 2);
    grid->addWidget(m_initialValue, 3, 3);
    grid->addWidget(m_output, 4, 3);
    grid->addWidget(m_parameter, 5, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(apply);
    buttons->addWidget(restore);
    buttons->addWidget(m_query);
    grid->addLayout(buttons, 6, 2, 1, 2);
    grid->setRowStretch(7, 1);

    // The task-type index doubles as the record category that FillList matches, from 0 for "默认"
    // through 5.
    connect(m_taskType, &QComboBox::currentIndexChanged, this, &CPageFieldnameOpts::FillList);
    connect(m_list, &QListWidget::currentRowChanged, this, &CPageFieldnameOpts::ShowVariable);
    connect(apply, &QPushButton::clicked, this, &CPageFieldnameOpts::OnApplyEdit);
    connect(restore, &QPushButton::clicked, this, &CPageFieldnameOpts::OnRestoreVariable);
    connect(m_query, &QPushButton::clicked, this, [this] {
        // Checked again at the click, so a closed store or a cleared opener makes the button do
        // nothing.
        if (Opener() && m_store->IsOpen())
            Opener()(this, *m_store, m_taskType->currentIndex());
    });

    // The store lives beside the program in AppFolder. The path is converted with the local
    // file-name encoding before reaching the store.
    const QString path = AppFolder + QStringLiteral("/appvars.zoldb");
    // When the store cannot be opened the page stays usable but lists nothing, and every store
    // action checks IsOpen first.
    if (!m_store->Open(QFile::encodeName(path).toStdString(), -1))
        PostLog(-1, QStringLiteral("磁盘发生严重错误，无法确保程序能正常运行"));
    FillList();
}

CPageFieldnameOpts::~CPageFieldnameOpts() { m_store->Close(); }  // unsaved edits are dropped

void CPageFieldnameOpts::FillList()
{
    // Blocked so that clearing and refilling does not call ShowVariable for each row; it is called
    // once below.
    const QSignalBlocker block(m_list);
    m_list->clear();
    const int category = m_taskType->currentIndex();
    if (m_store->IsOpen())
        for (int i = 0; i < m_store->GetCount(); ++i) {
            __avm_field_* field = m_store->GetAt(i);
            if (field->category != category)
                continue;
            auto* item = new QListWidgetItem(QString::fromStdString(field->displayName), m_list);
            item->setData(kRecordRole, QVariant::fromValue(static_cast<void*>(field)));
        }
    // For a task type with no variables nothing is selected, and ShowVariable then leaves the
    // editors as they were.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    ShowVariable();
}

__avm_field_* CPageFieldnameOpts::Selected() const
{
    const QListWidgetItem* item = m_list->currentItem();
    // Every item gets a record pointer in FillList, so a current item always yields a record.
    return item ? static_cast<__avm_field_*>(item->data(kRecordRole).value<void*>()) : nullptr;
}

void CPageFieldnameOpts::ShowVariable()
{
    const __avm_field_* field = Selected();
    if (!field)
        return;
    m_output->setChecked(field->outputFlag != 0);
    m_parameter->setChecked(field->parameterFlag != 0);
    m_newName->setText(QString::fromStdString(field->displayName));
    m_initialValue->setText(QString::fromStdString(VariableValueText(*field)));
    // The program name is only shown; the field is read-only and OnApplyEdit does not take it.
    m_programName->setText(QString::fromStdString(CAppVarsManager::GetProgramName(field)));
}

void CPageFieldnameOpts::ReplaceSelectedText()
{
    // The list text is refreshed from the record rather than the edit box, so it shows whatever
    // name the store kept.
    if (QListWidgetItem* item = m_list->currentItem())
        item->setText(QString::fromStdString(Selected()->displayName));
    ShowVariable();
}

void CPageFieldnameOpts::OnApplyEdit()
{
    __avm_field_* field = Selected();
    if (!field)
        return;
    const VariableEdit edit{m_newName->text().toStdString(), m_initialValue->text().toStdString(),
                            m_output->isChecked(), m_parameter->isChecked()};
    // The row text is refreshed only when the store takes the edit; on a refused edit the boxes
    // keep what the user typed.
    if (ApplyVariableEdit(*m_store, *field, edit))
        ReplaceSelectedText();
}

void CPageFieldnameOpts::OnRestoreVariable()
{
    if (__avm_field_* field = Selected()) {
        CAppVarsManager::RestoreDefault(field);
        ReplaceSelectedText();
    }
}

void CPageFieldnameOpts::SaveOptions()
{
    if (m_store->IsOpen())
        m_store->Save();  // a failed rewrite is not reported
}

void CPageFieldnameOpts::RestoreDefaults()
{
    if (!m_store->IsOpen())
        return;
    // All records of every task type are reset, not only the listed ones.
    for (int i = 0; i < m_store->GetCount(); ++i)
        CAppVarsManager::RestoreDefault(m_store->GetAt(i));  // in memory: the file changes at OK
    FillList();
}
