// The assistant's list of actions: add, change, delete, move, clear, then append or replace.
#include "CDlgScriptAssistant.h"

#include "MessageBoxSeam.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the list, the form and the buttons. m_actions and m_list are kept in step: row i of the
// list shows m_actions[i].description.
CDlgScriptAssistant::CDlgScriptAssistant(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgScriptAssistant"));
    setWindowTitle(QStringLiteral("编辑事件"));
    m_list = new QListWidget(this);
    m_type = new QComboBox(this);
    // The combo's index is the action's type: 0 unconditional, 1 IF, 2 FOR, 3 WHILE, 4 UNTIL.
    for (const char* name : {"无条件", "如果(IF)", "循环1(FOR)", "循环2(WHILE)", "循环3(UNTIL)"})
        m_type->addItem(QString::fromUtf8(name));
    m_description = new QLineEdit(this);
    m_condition = new QLineEdit(this);
    // Starts disabled because type 0 is selected. UpdateConditionEnabled enables it for any type
    // above 0.
    m_condition->setEnabled(false);
    m_content = new QPlainTextEdit(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("条件类型"), m_type);
    form->addRow(QStringLiteral("说明"), m_description);
    form->addRow(QStringLiteral("发生条件"), m_condition);
    form->addRow(QStringLiteral("动作内容"), m_content);
    auto* buttons = new QVBoxLayout;
    // Creates a button, connects its click to the handler and stacks it in the column. It returns
    // the button so that 追加 can be made the default.
    auto button = [&](const char* text, auto handler) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    button("新增", [this] { OnAdd(); });
    button("修改", [this] { OnModify(); });
    button("删除", [this] { OnDelete(); });
    button("/\\", [this] { OnMove(-1); });
    button("\\/", [this] { OnMove(1); });
    button("CLR", [this] { OnClearAll(); });
    button("追加", [this] { OnFinish(0); })->setDefault(true);
    // 追加 finishes with mode 0 and 替换 with mode 1. 放弃 rejects and leaves m_resultMode at -1.
    button("替换", [this] { OnFinish(1); });
    button("放弃", [this] { reject(); });
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_list, 0, 0);
    layout->addLayout(form, 0, 1);
    layout->addLayout(buttons, 0, 2);
    connect(m_type, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDlgScriptAssistant::UpdateConditionEnabled);
    // Picking a row copies its stored action back into the fields.
    connect(m_list, &QListWidget::currentRowChanged, this, &CDlgScriptAssistant::ShowSelected);
}

CDlgScriptAssistant::~CDlgScriptAssistant() = default;

void CDlgScriptAssistant::showEvent(QShowEvent* event)
{
    // Set at show time so that an m_eventName filled in after construction is used in the title.
    if (!m_eventName.isEmpty())
        setWindowTitle(QStringLiteral("编辑事件: [%1]").arg(m_eventName));
    QDialog::showEvent(event);
}

void CDlgScriptAssistant::SetFields(int type, const QString& description, const QString& condition,
                                    const QString& content)
{
    // Setting the type fires the combo's signal, which updates whether the condition field is
    // enabled.
    m_type->setCurrentIndex(type);
    m_description->setText(description);
    m_condition->setText(condition);
    m_content->setPlainText(content);
}

__dsa_actions_ CDlgScriptAssistant::ReadFields() const
{
    return {m_type->currentIndex(), m_description->text(), m_condition->text(), m_content->toPlainText()};
}

void CDlgScriptAssistant::UpdateConditionEnabled() { m_condition->setEnabled(m_type->currentIndex() > 0); }

void CDlgScriptAssistant::ShowSelected()
{
    const int row = m_list->currentRow();
    // Guards against the -1 the list reports when it is emptied or cleared.
    if (row < 0 || row >= static_cast<int>(m_actions.size()))
        return;
    const __dsa_actions_& a = m_actions[static_cast<std::size_t>(row)];
    SetFields(a.type, a.description, a.condition, a.content);
    UpdateConditionEnabled();
}

void CDlgScriptAssistant::OnAdd()
{
    __dsa_actions_ action = ReadFields();
    // CheckScriptAction returns an empty text for an acceptable action, and otherwise the message
    // to show. A refused action is not added.
    if (const QString refusal = CheckScriptAction(action); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    m_actions.push_back(action);
    // The new row shows the description and sits at the same index as the new last action.
    m_list->addItem(action.description);
}

void CDlgScriptAssistant::OnModify()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    __dsa_actions_ action = ReadFields();
    if (const QString refusal = CheckScriptAction(action); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    m_actions[static_cast<std::size_t>(row)] = action;  // the entry keeps the text it showed
}

void CDlgScriptAssistant::OnDelete()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    // takeItem only detaches the row, and delete frees it. The action at the same index is erased
    // so the two stay in step.
    delete m_list->takeItem(row);
    m_actions.erase(m_actions.begin() + row);
}

void CDlgScriptAssistant::OnMove(int step)
{
    const int row = m_list->currentRow();
    const int to = row + step;
    // Moving the first row up or the last row down does nothing. With 3 actions, row 2 and step 1
    // gives 3, which is refused.
    if (row < 0 || to < 0 || to >= static_cast<int>(m_actions.size()))
        return;
    std::swap(m_actions[static_cast<std::size_t>(row)], m_actions[static_cast<std::size_t>(to)]);
    QListWidgetItem* item = m_list->takeItem(row);
    // After the swap, m_actions[to] holds the moved action, so the moved entry takes that action's
    // current description.
    item->setText(m_actions[static_cast<std::size_t>(to)].description);
    m_list->insertItem(to, item);
    // Keeps the moved entry selected so repeated clicks keep moving it. The row change also
    // refills the fields.
    m_list->setCurrentRow(to);
}

void CDlgScriptAssistant::OnClearAll()
{
    m_actions.clear();
    m_list->clear();
}

void CDlgScriptAssistant::OnFinish(int mode)
{
    // With no actions, both finish buttons do nothing and the dialog stays open.
    if (m_actions.empty())
        return;
    m_resultMode = mode;
    accept();
}
