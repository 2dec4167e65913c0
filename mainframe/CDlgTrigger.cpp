// The manual-trigger prompt and its host.
#include "CDlgTrigger.h"

#include "AppMessages.h"
#include "CLabelUrl.h"
#include "ProfileKeys.h"
#include "Settings.h"
#include "TriggerPromptPlacement.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace ProfileKeys;

namespace {
// This gives a window opacity of about 0.62.
constexpr double kOpacity = 158.0 / 255.0;
}

CDlgTrigger::CDlgTrigger(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("手动触发检测"));
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowOpacity(kOpacity);
    auto* layout = new QVBoxLayout(this);
    m_instruction = new CLabelUrl(this);
    m_instruction->setMinimumSize(420, 90);
    m_instruction->SetTextColor(QColor(255, 0, 0));
    m_instruction->SetBackColor(QColor(255, 255, 255));
    m_instruction->SetTextFont(QStringLiteral("黑体"), 18, 0, 0x200);
    m_instruction->SetTransparent(true);
    m_instruction->SetLabel(QStringLiteral("当产品放置好以后，按\"回车(Enter)\"键或点击\"下一个\"按钮进行测量，"
                                           "按\"取消(Esc)\"键或点击\"结束\"按钮结束测量。"),
                            QString(), true);
    layout->addWidget(m_instruction);
    auto* buttons = new QHBoxLayout;
    m_next = new QPushButton(QStringLiteral("下一个"), this);
    m_correct = new QPushButton(QStringLiteral("校正"), this);
    m_end = new QPushButton(QStringLiteral("结束"), this);
    // Enter presses 下一个 and accepts. With autoDefault off, the other two buttons do not take the
    // default role when focused.
    m_next->setDefault(true);
    m_correct->setAutoDefault(false);
    m_end->setAutoDefault(false);
    for (QPushButton* b : {m_next, m_correct, m_end})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    auto* advice = new QLabel(QStringLiteral("强力建议：最好使用GIGE网络接口的相机，DirectShow或免驱USB相机有可能因兼容性"
                                             "问题，处理速度将受到影响。"),
                              this);
    advice->setWordWrap(true);
    layout->addWidget(advice);
    connect(m_next, &QPushButton::clicked, this, &QDialog::accept);
    // Esc also rejects, so Esc and 结束 end the prompt the same way.
    connect(m_end, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_correct, &QPushButton::clicked, this, &CDlgTrigger::OnCorrect);
}

void CDlgTrigger::Open()
{
    // The dialog is sized first so that frameGeometry() below gives its real size for placement.
    adjustSize();
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Falls back to 1024x768 when there is no screen to ask.
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    const QPoint at = TriggerPromptPlacement(ReadProfileInt(kTriggerWinPosX), ReadProfileInt(kTriggerWinPosY), area,
                                             frameGeometry().size());
    move(at);
    show();
    raise();
    activateWindow();
}

void CDlgTrigger::OnCorrect()
{
    // Without a notify window, 校正 does nothing; the dialog stays open either way.
    if (m_notifyWindow)
        PostAppMessage(m_notifyWindow, MsgUndoLastResult, 0, m_taskType);
}

void CDlgTrigger::SavePosition()
{
    const QPoint corner = frameGeometry().topLeft();
    WriteProfileInt(kTriggerWinPosX, corner.x());
    WriteProfileInt(kTriggerWinPosY, corner.y());
}

// Every finish passes through done, whether accept, reject or Esc, so the position is saved each
// time.
void CDlgTrigger::done(int result)
{
    SavePosition();
    QDialog::done(result);
}

DlgTriggerPromptHost::~DlgTriggerPromptHost() { Close(); }

void DlgTriggerPromptHost::Open(const TriggerPromptRequest& request, std::function<void(bool next)> done)
{
    // Only one prompt is open at a time: any open one is closed first, without an answer.
    Close();
    // qobject_cast gives null when notifyWindow is not a widget, and the dialog then has no
    // parent.
    auto* dialog = new CDlgTrigger(qobject_cast<QWidget*>(request.notifyWindow));
    dialog->SetNotifyWindow(request.notifyWindow);
    dialog->SetTaskType(request.taskType);
    // The dialog is the connection's context object, so the lambda, holding the moved-in done,
    // goes away with it.
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog, done = std::move(done)](int result) {
        // A later Open may already have replaced m_dialog, so the host clears it only when it
        // still points at this dialog.
        if (m_dialog == dialog)
            m_dialog.clear();
        // Only Accepted, from 下一个 or Enter, reports next as true.
        done(result == QDialog::Accepted);
    });
    m_dialog = dialog;
    dialog->Open();
}

void DlgTriggerPromptHost::Close()
{
    CDlgTrigger* dialog = m_dialog;
    // m_dialog is cleared before close, so nothing reaches the closing dialog through it.
    m_dialog.clear();
    if (!dialog)
        return;
    // The callback is disconnected first, so done never runs for a prompt closed this way.
    QObject::disconnect(dialog, &QDialog::finished, nullptr, nullptr);  // closed without an answer
    dialog->close();  // deletes it: WA_DeleteOnClose
}
