// The external-control tab.
#include "CPageDevComm.h"

#include "CDlgScommOptions.h"
#include "CDlgTcpipOptions.h"
#include "CPageCustomScomm.h"
#include "CPageModbusRTU.h"
#include "CPageTestCustSlave.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Line edit that accepts only integer text.
QLineEdit* NumberEdit()
{
    auto* edit = new QLineEdit;
    edit->setValidator(new QIntValidator(edit));
    return edit;
}

// A grid with four inputs in row 0 and four outputs in row 1. The inputs are disabled, so only the
// outputs can be ticked.
QWidget* MakeIoBoxes()
{
    auto* boxes = new QWidget;
    auto* grid = new QGridLayout(boxes);
    const char* names[] = {"一", "二", "三", "四"};
    for (int i = 0; i < 4; ++i) {
        auto* input = new QCheckBox(QStringLiteral("输入") + QString::fromUtf8(names[i]));
        input->setEnabled(false);
        grid->addWidget(input, 0, i);
        grid->addWidget(new QCheckBox(QStringLiteral("输出") + QString::fromUtf8(names[i])), 1, i);
    }
    return boxes;
}

}  // namespace

// The kind combo's index is the stored device kind, 0 to 6, and the port combo's index is the
// serial port index for COM1 to COM8. The sub-pages get pointers into m_values, so they see
// whatever TakeValues stored last.
CPageDevComm::CPageDevComm(QWidget* parent)
    : QWidget(parent), m_kind(new QComboBox), m_portLabel(new QLabel(QStringLiteral("工作端口"))), m_port(new QComboBox),
      m_portButton(new QPushButton(QStringLiteral("..."))), m_timeout(NumberEdit()), m_pulse(NumberEdit()),
      m_address(NumberEdit()), m_output(new QCheckBox(QStringLiteral("输出结果码"))),
      m_falling(new QCheckBox(QStringLiteral("下降沿触发"))), m_motionLabel(new QLabel(QStringLiteral("TRV触发地址"))),
      m_motionInput(NumberEdit()), m_ioBoxes(MakeIoBoxes()), m_modbus(new CPageModbusRTU),
      m_custom(new CPageCustomScomm), m_slave(new CPageTestCustSlave)
{
    m_kind->addItems({QStringLiteral("无外部设备"), QStringLiteral("本地DIO"), QStringLiteral("Modbus RTU协议"),
                      QStringLiteral("TRV604平台"), QStringLiteral("自定义协议"), QStringLiteral("自由从站协议(串口)"),
                      QStringLiteral("自由从站协议(网口)")});
    for (int i = 1; i <= 8; ++i) m_port->addItem(QStringLiteral("COM%1").arg(i));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("外部设备")), 0, 0);
    grid->addWidget(m_kind, 0, 1, 1, 2);
    grid->addWidget(m_portLabel, 1, 0);
    grid->addWidget(m_port, 1, 1);
    grid->addWidget(m_portButton, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("通信延迟")), 2, 0);
    grid->addWidget(m_timeout, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("毫秒")), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("完成延时")), 3, 0);
    grid->addWidget(m_pulse, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("毫秒")), 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("模块地址")), 4, 0);
    grid->addWidget(m_address, 4, 1);
    grid->addWidget(m_output, 5, 0);
    grid->addWidget(m_falling, 5, 1);
    grid->addWidget(m_motionLabel, 6, 0);
    grid->addWidget(m_motionInput, 6, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_ioBoxes);
    for (QWidget* page : {static_cast<QWidget*>(m_modbus), static_cast<QWidget*>(m_custom), static_cast<QWidget*>(m_slave)})
        layout->addWidget(page);
    layout->addStretch();
    m_modbus->SetTabValues(&m_values.serial, &m_values.timeoutMs, &m_values.moduleAddress);
    m_custom->SetTabValues(&m_values.serial, &m_values.timeoutMs, &m_values.moduleAddress);
    // Edits to the timeout and the module address go straight into m_values, so a sub-page test
    // uses the numbers as typed.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &CPageDevComm::OnDeviceTypeChanged);
    connect(m_port, &QComboBox::currentIndexChanged, this, &CPageDevComm::OnPortChanged);
    connect(m_portButton, &QPushButton::clicked, this, &CPageDevComm::OnPortOptions);
    connect(m_timeout, &QLineEdit::textChanged, this, &CPageDevComm::TakeValues);
    connect(m_address, &QLineEdit::textChanged, this, &CPageDevComm::TakeValues);
    LoadOptions();
    ShowValues();
    // Needed explicitly because ShowValues blocks the signal that would otherwise lay out the page
    // for the loaded kind.
    OnDeviceTypeChanged();
}

CPageDevComm::~CPageDevComm() = default;

void CPageDevComm::LoadOptions()
{
    m_values.Load();
    m_modbus->LoadOptions();
}

void CPageDevComm::ShowValues()
{
    // The blockers stop OnDeviceTypeChanged and TakeValues from running while the widgets are half
    // set. Without them, m_values would be overwritten from partly updated widgets.
    const QSignalBlocker kindBlock(m_kind), portBlock(m_port), timeoutBlock(m_timeout), addressBlock(m_address);
    // A kind or port outside the combo's range shows as no selection.
    m_kind->setCurrentIndex(m_values.kind >= 0 && m_values.kind < m_kind->count() ? m_values.kind : -1);
    m_port->setCurrentIndex(m_values.serial.portIndex >= 0 && m_values.serial.portIndex < 8 ? m_values.serial.portIndex : -1);
    m_timeout->setText(QString::number(m_values.timeoutMs));
    m_pulse->setText(QString::number(m_values.pulseMs));
    m_address->setText(QString::number(m_values.moduleAddress));
    m_motionInput->setText(QString::number(m_values.motionInput));
    m_output->setChecked(m_values.outputResult != 0);
    m_falling->setChecked(m_values.fallingEdge != 0);
}

// Text that is not a number is stored as 0, and no selection as -1.
void CPageDevComm::TakeValues()
{
    m_values.kind = m_kind->currentIndex();
    m_values.serial.portIndex = m_port->currentIndex();
    m_values.timeoutMs = m_timeout->text().toInt();
    m_values.pulseMs = m_pulse->text().toInt();
    m_values.moduleAddress = m_address->text().toInt();
    m_values.motionInput = m_motionInput->text().toInt();
    m_values.outputResult = m_output->isChecked() ? 1 : 0;
    m_values.fallingEdge = m_falling->isChecked() ? 1 : 0;
}

bool CPageDevComm::CheckNumbers(QString* error) const
{
    // Reports the first invalid field with its text, then leaves the rest to the Modbus and custom
    // sub-pages in that order.
    for (const QLineEdit* edit : {m_timeout, m_pulse, m_address, m_motionInput}) {
        bool ok = false;
        edit->text().toInt(&ok);
        if (!ok) {
            if (error) *error = QStringLiteral("外部控制页的数值无效: \"%1\"").arg(edit->text());
            return false;
        }
    }
    return m_modbus->CheckNumbers(error) && m_custom->CheckNumbers(error);
}

void CPageDevComm::SaveOptions()
{
    // General keys first, then each sub-page, then the flags last. The custom page's result is not
    // checked here.
    TakeValues();
    m_values.SaveGeneral();
    m_modbus->SaveOptions();
    m_custom->SaveOptions();
    m_slave->SaveOptions();
    m_values.SaveFlags();
}

void CPageDevComm::RestoreDefaults()
{
    m_values.Restore();
    m_modbus->RestoreDefaults();
    m_custom->RestoreDefaults();
    ShowValues();
    OnDeviceTypeChanged();
}

void CPageDevComm::OnDeviceTypeChanged()
{
    TakeValues();
    const int kind = m_values.kind;
    // Every widget's visibility and enabled state comes from LayoutForKind. The port label is also
    // shown for kind 1, and its text changes only when the layout supplies one.
    const DevCommLayout l = LayoutForKind(kind);
    m_portLabel->setVisible(l.portLabel || kind == 1);
    if (!l.portLabelText.isEmpty()) m_portLabel->setText(l.portLabelText);
    m_port->setVisible(l.portCombo);
    m_portButton->setVisible(l.portButton);
    m_modbus->setVisible(l.modbusPage);
    m_custom->setVisible(l.custPage);
    m_slave->setVisible(l.slavePage);
    m_motionLabel->setVisible(l.motionInput);
    m_motionInput->setVisible(l.motionInput);
    m_ioBoxes->setVisible(l.ioBoxes);
    m_pulse->setEnabled(l.pulseEnabled);
    m_output->setEnabled(l.outputEnabled);
    m_falling->setEnabled(l.fallingEnabled);
    m_address->setEnabled(l.addressEnabled);
    m_timeout->setEnabled(l.timeoutEnabled);
    // Kind 5 builds the serial slave as 120 and kind 6 the network slave as 302, from the current
    // serial and network values.
    if (kind == 5) m_slave->CreateSlave(120, m_values.serial, m_values.network);
    else if (kind == 6) m_slave->CreateSlave(302, m_values.serial, m_values.network);
}

void CPageDevComm::OnPortOptions()
{
    TakeValues();
    // Kind 6 edits the network values and returns; every other kind edits the serial line values.
    if (m_values.kind == 6) {
        CDlgTcpipOptions dialog(this);
        dialog.address = m_values.network.address;
        dialog.port = m_values.network.port;
        dialog.reconnect = m_values.network.reconnect;
        // Cancel leaves m_values as it was.
        if (dialog.exec() != QDialog::Accepted) return;
        m_values.network = NetworkRecord{dialog.address, dialog.port, dialog.reconnect};
        return;
    }
    CDlgScommOptions dialog(this);
    dialog.baudRate = m_values.serial.baud;
    dialog.dataBits = m_values.serial.dataBits;
    dialog.stopBits = m_values.serial.stopBits;
    dialog.parity = m_values.serial.parity;
    if (dialog.exec() != QDialog::Accepted) return;
    m_values.serial.baud = dialog.baudRate;
    m_values.serial.dataBits = dialog.dataBits;
    m_values.serial.stopBits = dialog.stopBits;
    m_values.serial.parity = dialog.parity;
}

void CPageDevComm::OnPortChanged()
{
    TakeValues();
    // Changing the port rebuilds the slave only for the serial kind 5.
    if (m_values.kind == 5) m_slave->CreateSlave(120, m_values.serial, m_values.network);
}
