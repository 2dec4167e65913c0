// The network parameter dialog.
#include "CDlgTcpipOptions.h"

#include "DevCommOptions.h"
#include "MessageBoxSeam.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

CDlgTcpipOptions::CDlgTcpipOptions(QWidget* parent)
    : QDialog(parent), m_address(new QLineEdit), m_port(new QSpinBox),
      m_reconnect(new QCheckBox(QStringLiteral("TCP连接断开时重连")))
{
    setWindowTitle(QStringLiteral("网口通信参数"));
    m_address->setMaxLength(64);
    // The spin box itself keeps the port within 0 to 65535.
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
    // Initialises once, on the first show, so that fields set between construction and exec are
    // used.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgTcpipOptions::OnInitDialog()
{
    m_initialised = true;
    m_port->setValue(port);
    m_reconnect->setChecked(reconnect != 0);
    m_address->setText(address.trimmed());  // as stored: never an address it does not name
    // The reconnect box is visible only outside the kinds 301 to 303.
    m_reconnect->setVisible(deviceKind < 301 || deviceKind > 303);
}

void CDlgTcpipOptions::OnOK()
{
    const QString typed = m_address->text().trimmed();
    // Invalid text leaves address, port and reconnect unchanged, and the dialog stays open.
    if (!IsDottedAddress(typed)) {
        ShowMessage(QStringLiteral("IP地址无效：请输入4个0到255之间的数，以“.”分隔，如192.168.1.10"), MsgButtons::Ok,
                    MsgIcon::Warning);
        m_address->setFocus();
        return;  // the dialog stays open
    }
    // The trimmed text is stored.
    address = typed;
    port = m_port->value();
    reconnect = m_reconnect->isChecked() ? 1 : 0;
    accept();
}
