// The script editor over a plain QScintilla edit (no lexer, no margins), which keeps line ends as given.
#include "CDlgScript.h"

#include "AppGlobals.h"
#include "CAppVarsManager.h"
#include "CDlgScriptAssistant.h"
#include "CDlgVarViewer.h"
#include "MessageBoxSeam.h"
#include "ScriptActions.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The order matches m_events: 0 before inspection, 1 after inspection, 2 start-up.
const char* const kEventNames[] = {"检测分析前", "检测分析后", "Startup"};
// A row's index in the combo is the task type passed to the variable store.
const char* const kTaskNames[] = {"默认", "质量检测", "产品点数", "尺寸测量", "产品分类", "目标对位"};

}  // namespace

// Builds the editor and both combos. No text is shown until showEvent, and m_eventIndex starts at
// 1, so the after-inspection event is the first one shown.
CDlgScript::CDlgScript(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgScript"));
    setWindowTitle(QStringLiteral("编辑脚本"));
    resize(760, 520);
    m_edit = new QsciScintilla(this);
    m_edit->setObjectName(QStringLiteral("edit1074"));
    // Text passes in and out as UTF-8. Both margins are zero width and lines do not wrap.
    m_edit->setUtf8(true);
    m_edit->setMarginWidth(0, 0);
    m_edit->setMarginWidth(1, 0);
    m_edit->setEolVisibility(false);
    m_edit->setWrapMode(QsciScintilla::WrapNone);
    m_taskCombo = new QComboBox(this);
    for (const char* name : kTaskNames)
        m_taskCombo->addItem(QString::fromUtf8(name));
    m_eventCombo = new QComboBox(this);
    m_eventCombo->setObjectName(QStringLiteral("combo1075"));
    for (const char* name : kEventNames)
        m_eventCombo->addItem(QString::fromUtf8(name));
    // Done before the combo's signal is connected, so this does not call SelectEvent.
    m_eventCombo->setCurrentIndex(m_eventIndex);
    auto* clear = new QPushButton(QStringLiteral("清空"), this);
    auto* assistant = new QPushButton(QStringLiteral("助手"), this);
    auto* variables = new QPushButton(QStringLiteral("变量"), this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("检测类型"), this));
    bottom->addWidget(m_taskCombo);
    bottom->addWidget(variables);
    bottom->addWidget(clear);
    bottom->addWidget(assistant);
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("事件"), this));
    bottom->addWidget(m_eventCombo);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_edit, 0, 0);
    layout->addLayout(bottom, 1, 0);

    // textChanged also fires on setText. m_loading, set in LoadCurrentEvent, stops that text from
    // being copied back.
    connect(m_edit, &QsciScintilla::textChanged, this, &CDlgScript::OnTextChanged);
    connect(m_eventCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDlgScript::SelectEvent);
    // Changing the task type changes only m_taskType. It affects which variables OnVariables
    // opens, not the event texts.
    connect(m_taskCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) { m_taskType = i; });
    connect(clear, &QPushButton::clicked, this, &CDlgScript::OnClear);
    connect(variables, &QPushButton::clicked, this, &CDlgScript::OnVariables);
    connect(assistant, &QPushButton::clicked, this, &CDlgScript::OnAssistant);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgScript::~CDlgScript() = default;

void CDlgScript::SetTaskType(int taskType)
{
    // Values out of range, for example -1 or 6, become 0. Setting the combo emits its signal,
    // which writes the same value again.
    m_taskType = taskType >= 0 && taskType < m_taskCombo->count() ? taskType : 0;
    m_taskCombo->setCurrentIndex(m_taskType);
}

void CDlgScript::showEvent(QShowEvent* event)
{
    // Reloads on every show, so texts set through EventText before exec appear in the editor.
    LoadCurrentEvent();
    QDialog::showEvent(event);
}

void CDlgScript::SelectEvent(int index)
{
    // Only 0 to 2 are accepted. Any other value leaves the selection and the editor unchanged.
    if (index < 0 || index > 2)
        return;
    m_eventIndex = index;  // first: loading the text must not land in the event shown before
    // Called from code, setting the combo calls SelectEvent again with the same index. That inner
    // call finds the combo matching and only reloads.
    if (m_eventCombo->currentIndex() != index)
        m_eventCombo->setCurrentIndex(index);
    LoadCurrentEvent();
}

void CDlgScript::LoadCurrentEvent()
{
    m_loading = true;
    // Replaces the whole buffer with the stored text, line ends included.
    m_edit->setText(m_events[static_cast<std::size_t>(m_eventIndex)]);
    m_loading = false;
}

void CDlgScript::OnTextChanged()
{
    if (!m_loading)
        m_events[static_cast<std::size_t>(m_eventIndex)] = m_edit->text();
}

void CDlgScript::OnClear()
{
    // Only the current event is emptied. The other two keep their texts.
    m_events[static_cast<std::size_t>(m_eventIndex)].clear();
    LoadCurrentEvent();
}

void CDlgScript::OnVariables()
{
    // The store and the viewer are both locals, so the viewer's pointer to the store never
    // outlives it.
    CAppVarsManager store;
    if (!store.Open((AppFolder + QStringLiteral("/appvars.zoldb")).toStdString(), m_taskType)) {
        ShowMessage(QStringLiteral("致命错误，变量管理文件无法打开！"), MsgButtons::Ok, MsgIcon::Error,
                    QStringLiteral("系统错误"));
        return;
    }
    CDlgVarViewer viewer(this);
    viewer.m_store = &store;
    viewer.m_category = m_taskType;
    viewer.exec();
}

void CDlgScript::OnAssistant()
{
    CDlgScriptAssistant assistant(this);
    assistant.m_eventName = m_eventCombo->currentText();
    if (assistant.exec() != QDialog::Accepted)
        return;
    // Mode 1 (替换) starts from nothing. Otherwise it starts from the current text plus CR LF, and
    // each action's text is appended in list order. For example, "a" with actions giving "X" and
    // "Y" becomes "a\r\nXY".
    QString text = assistant.m_resultMode == 1 ? QString() : m_events[static_cast<std::size_t>(m_eventIndex)] + QStringLiteral("\r\n");
    for (const __dsa_actions_& action : assistant.Actions())
        text += ScriptActionText(action);
    m_events[static_cast<std::size_t>(m_eventIndex)] = text;
    // m_events is written first, so the reload shows the new text and its textChanged is not
    // copied back.
    LoadCurrentEvent();
}
