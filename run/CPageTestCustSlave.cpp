// The free-slave sub-page and its test terminal.
#include "CPageTestCustSlave.h"

#include "AppMessages.h"
#include "CTcpFreeSlave.h"
#include "ComPorts.h"
#include "MessageBoxSeam.h"
#include "Settings.h"
#include "TextCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <vector>

CPageTestCustSlave::CPageTestCustSlave(QWidget* parent)
    : QWidget(parent), m_receive(new QCheckBox(QStringLiteral("启动接收"))), m_received(new QPlainTextEdit),
      m_command(new QLineEdit), m_hex(new QCheckBox(QStringLiteral("二进制"))), m_request(new QLineEdit),
      m_response(new QLineEdit), m_delimiter(new QComboBox)
{
    m_delimiter->addItems({QStringLiteral("无"), QStringLiteral("回车"), QStringLiteral("换行"), QStringLiteral("回车换行")});
    // Because the cap counts characters and not bytes, SaveOptions still has to cut the text to
    // the run's byte limit.
    m_request->setMaxLength(kSlaveTextBytes);  // characters here; the save cuts to the run's bytes
    m_response->setMaxLength(kSlaveTextBytes);
    m_received->setReadOnly(true);
    auto* message = new QGroupBox(QStringLiteral("消息"));
    auto* messageForm = new QFormLayout(message);
    messageForm->addRow(QStringLiteral("请求消息"), m_request);
    messageForm->addRow(QStringLiteral("响应消息"), m_response);
    messageForm->addRow(QStringLiteral("分隔符"), m_delimiter);
    auto* test = new QGroupBox(QStringLiteral("测试"));
    auto* send = new QPushButton(QStringLiteral("发送"));
    auto* clear = new QPushButton(QStringLiteral("CLR"));
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(m_command, 1);
    commandRow->addWidget(send);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_receive);
    boxes->addWidget(m_hex);
    boxes->addWidget(clear);
    auto* testForm = new QFormLayout(test);
    testForm->addRow(QStringLiteral("指令"), commandRow);
    testForm->addRow(m_received);
    testForm->addRow(boxes);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(test);
    connect(send, &QPushButton::clicked, this, &CPageTestCustSlave::OnSend);
    connect(clear, &QPushButton::clicked, this, &CPageTestCustSlave::OnClear);
    connect(m_receive, &QCheckBox::clicked, this, &CPageTestCustSlave::OnStartReceive);
    // Only the message fields are loaded here; no test slave exists until CreateSlave.
    LoadOptions();
}

// Closing here ends the slave's receive thread before the page is destroyed, so the notify
// callback that captures this can no longer run.
CPageTestCustSlave::~CPageTestCustSlave() { CloseSlave(); }

void CPageTestCustSlave::LoadOptions()
{
    SlavePageOptions options;
    options.Load();
    m_request->setText(options.request);
    m_response->setText(options.response);
    // Only 0..3 are delimiter rows; any other stored value clears the selection, and a later save
    // writes it back as -1.
    m_delimiter->setCurrentIndex(options.delimiter >= 0 && options.delimiter <= 3 ? options.delimiter : -1);
}

void CPageTestCustSlave::SaveOptions()
{
    // Stops and deletes the test slave before the settings are written; a new test needs
    // CreateSlave again.
    CloseSlave();
    SlavePageOptions options;
    options.request = CutToSlaveText(m_request->text());
    options.response = CutToSlaveText(m_response->text());
    options.delimiter = m_delimiter->currentIndex();
    options.Save();
}

void CPageTestCustSlave::CreateSlave(int kind, const SerialRecord& serial, const NetworkRecord& network)
{
    // Any earlier slave is closed and deleted first, so at most one test slave exists; an unknown
    // kind leaves none.
    CloseSlave();
    if (kind == 120) {
        // An unmapped port index gives an empty path here; the failure shows only when Open is
        // tried.
        const std::string path = ComPortPath(serial.portIndex, QFile::encodeName(ProfilePath()).toStdString()).value_or(std::string());
        m_slave = std::make_unique<CScommFreeSlave>();
        m_slave->SetSerial(path, LineSettings{serial.baud, serial.dataBits, serial.parity, serial.stopBits});
    } else if (kind == 302) {
        auto tcp = std::make_unique<CTcpFreeSlave>();
        tcp->SetListen(network.address.toStdString(), network.port);
        m_slave = std::move(tcp);
    } else {
        return;
    }
    // The callback is run by the slave's receive thread, so it only posts a message; customEvent
    // then reads the data on the GUI thread.
    m_slave->SetNotify([this] { PostAppMessage(this, MsgSlaveDataReceived); });
    m_slave->EnableNotify(true);
}

void CPageTestCustSlave::CloseSlave()
{
    if (!m_slave) return;
    m_slave->Close();  // the receive thread has ended: nothing posts here any more
    m_slave.reset();
    // A lead byte held from the closed slave must not join the first bytes of the next one.
    m_pendingLead.clear();
    // Unchecks the box so that it matches a closed slave.
    m_receive->setChecked(false);
}

void CPageTestCustSlave::OnStartReceive()
{
    if (!m_slave) return;
    // Unchecking closes the slave but keeps it, so checking the box again or sending can reopen
    // it.
    if (!m_receive->isChecked()) {
        m_slave->Close();
        return;
    }
    std::string error;
    // If Open fails, the box is unchecked again; the error text is not shown.
    if (!m_slave->IsOpen() && !m_slave->Open(&error)) m_receive->setChecked(false);
}

void CPageTestCustSlave::OnDataReceived()
{
    if (!m_slave) return;
    const int count = m_slave->GetReceivedCount();
    if (count <= 0) return;
    // One extra zero byte makes bytes.data() a C string for the text view; taken may be less than
    // count, and a negative taken gives empty data.
    std::vector<char> bytes(static_cast<std::size_t>(count) + 1, '\0');
    const int taken = m_slave->Buffer().Take(bytes.data(), count);
    const QByteArray data(bytes.data(), std::max(taken, 0));
    QString text;
    if (m_hex->isChecked()) {
        text = HexDump(data);
    } else {
        // the link speaks GBK, as the run does; in text view a NUL ends the text, and a lead byte
        // that came without its second byte waits for the next reception
        std::string gbk = m_pendingLead + std::string(bytes.data());
        m_pendingLead.clear();
        std::size_t pos = 0;
        // Bytes 0x81..0xFE start a two-byte character and all others are single. The walk stops at
        // the last byte or past the end. For "A\xB0", pos goes 0→1 and stops on the lone lead; for
        // "\xB0\xA1", pos goes 0→2 and nothing is held.
        while (pos + 1 < gbk.size())
            pos += static_cast<unsigned char>(gbk[pos]) >= 0x81 && static_cast<unsigned char>(gbk[pos]) <= 0xFE ? 2 : 1;
        const bool cutLead = pos + 1 == gbk.size() && static_cast<unsigned char>(gbk[pos]) >= 0x81 &&
                             static_cast<unsigned char>(gbk[pos]) <= 0xFE;
        // The lead byte is held back only when no NUL cut the text, which is when strlen equals
        // the received size; otherwise the lone byte goes to the decoder.
        if (cutLead && std::strlen(bytes.data()) == static_cast<std::size_t>(data.size())) {
            m_pendingLead = gbk.substr(pos);
            gbk.resize(pos);
        }
        text = QString::fromStdString(TextCodec::GbkToUtf8(gbk));
    }
    // Moves the cursor to the end so that new text is appended even if the user clicked elsewhere
    // in the view.
    m_received->moveCursor(QTextCursor::End);
    m_received->insertPlainText(text);
}

void CPageTestCustSlave::OnSend()
{
    const QByteArray line = SlaveTestLine(m_command->text(), m_delimiter->currentIndex());
    // An empty line or a missing slave sends nothing and shows no message.
    if (line.isEmpty() || !m_slave) return;
    // Remembers whether the slave was open, so a slave opened only for this send is closed again
    // and receiving stays as the user left it.
    const bool wasOpen = m_slave->IsOpen();
    std::string error;
    if (!wasOpen && !m_slave->Open(&error)) {
        ShowMessage(QStringLiteral("消息发送失败"));
        return;
    }
    if (!m_slave->WriteBuffer(line.constData(), static_cast<std::size_t>(line.size())))
        ShowMessage(QStringLiteral("消息发送失败"));
    if (!wasOpen) m_slave->Close();
}

void CPageTestCustSlave::OnClear() { m_received->clear(); }

QString CPageTestCustSlave::ReceivedText() const { return m_received->toPlainText(); }

void CPageTestCustSlave::customEvent(QEvent* event)
{
    // Only the slave's data message leads to a read; other custom events are ignored.
    auto* message = dynamic_cast<CAppMessageEvent*>(event);
    if (message && message->Message() == MsgSlaveDataReceived) OnDataReceived();
}
