// The network parameter dialog.
#include "CDlgTcpipOptions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHostAddress>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

/// The four fields of a dotted address; text that is no address gives 0.0.0.0.
quint32 AddressNumber(const QString& text)
{
    QHostAddress address;
    return address.setAddress(text.trimmed()) && address.protocol() == QAbstractSocket::IPv4Protocol ? address.toIPv4Address() : 0;
}

}  // namespace

CDlgTcpipOptions::CDlgTcpipOptions(QWidget* parent)
    : QDialog(parent), m_address(new QLineEdit), m_port(new QSpinBox),
      m_reconnect(new QCheckBox(QStringLiteral("TCP连接断开时重连")))
{
    setWindowTitle(QStringLiteral("网口通信参数"));
    m_address->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(\\d{1,3})(\\.\\d{1,3}){0,3}$")), m_address));
    m_port->setRange(0, 65535);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("IP地址"), m_address);
    form->addRow(QStringLiteral("端口"), m_port);
    form->addRow(m_reconnect);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgTcpipOptions::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CDlgTcpipOptions::showEvent(QShowEvent* event)
{
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgTcpipOptions::OnInitDialog()
{
    m_initialised = true;
    m_port->setValue(port);
    m_reconnect->setChecked(reconnect != 0);
    m_address->setText(QHostAddress(AddressNumber(address)).toString());
    m_reconnect->setVisible(deviceKind < 301 || deviceKind > 303);
}

void CDlgTcpipOptions::OnOK()
{
    const quint32 number = AddressNumber(m_address->text());
    address = QStringLiteral("%1.%2.%3.%4").arg(number >> 24).arg((number >> 16) & 255).arg((number >> 8) & 255).arg(number & 255);
    port = m_port->value();
    reconnect = m_reconnect->isChecked() ? 1 : 0;
    accept();
}
