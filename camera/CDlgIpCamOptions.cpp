// The IP-camera options dialog: editing and checking one register entry.
#include "CDlgIpCamOptions.h"

#include "IpCamRegister.h"
#include "LinkText.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
const char* const kDefaultLink = "rtsp://192.168.1.64:554/AV0-0";
}

CDlgIpCamOptions::CDlgIpCamOptions(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("网络IP摄像头"));
    m_descriptionEdit = new QLineEdit(this);
    m_linkEdit = new QPlainTextEdit(QString::fromLatin1(kDefaultLink), this);
    m_why = new QLabel(this);
    m_why->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("描述"), m_descriptionEdit);
    form->addRow(QStringLiteral("链接"), m_linkEdit);
    form->addRow(m_why);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgIpCamOptions::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CDlgIpCamOptions::~CDlgIpCamOptions() = default;

void CDlgIpCamOptions::SetTexts(const QString& description, const QString& link)
{
    m_descriptionEdit->setText(description);
    m_linkEdit->setPlainText(link);
}

QString CDlgIpCamOptions::RefusalText() const { return m_why->text(); }

void CDlgIpCamOptions::OnOK()
{
    m_description = m_descriptionEdit->text().trimmed();
    m_link = m_linkEdit->toPlainText().trimmed();
    m_why->clear();
    if (m_description.isEmpty() || m_link.isEmpty())
        return;
    if (m_link.toUtf8().size() > IpCamRegister::kLinkBytes) {
        m_why->setText(QStringLiteral("链接太长，最多%1个字节").arg(IpCamRegister::kLinkBytes));
        return;
    }
    if (!IsNetgrabLink(m_link.toStdString())) {
        m_why->setText(QStringLiteral("不支持的链接，请使用rtsp://、rtmp://或http://等网络地址"));
        return;
    }
    accept();
}
