// The custom serial protocol sub-page.
#include "CPageCustomScomm.h"

#include "AppGlobals.h"
#include "CDlgCustProtocolEditor.h"
#include "ComPorts.h"
#include "MessageBoxSeam.h"
#include "Settings.h"
#include "SideFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QDebug>

namespace {

// Path of the protocol file under AppFolder; the folder is passed in the local file-name encoding.
std::string ProtocolFile() { return CustProtocolPath(QFile::encodeName(AppFolder).toStdString()); }

// Line edit that accepts only integer text.
QLineEdit* NumberEdit()
{
    auto* edit = new QLineEdit;
    edit->setValidator(new QIntValidator(edit));
    return edit;
}

// -1 when nothing is selected; otherwise the command identifier stored as item data.
int Id(const QComboBox* combo) { return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt(); }

}  // namespace

// Reads the protocol before filling the lists, and fills the lists before LoadOptions. This order
// matters because Show selects commands by their id in the filled combos.
CPageCustomScomm::CPageCustomScomm(QWidget* parent)
    : QWidget(parent), m_readCommand(new QComboBox), m_writeCommand(new QComboBox), m_testKind(new QComboBox),
      m_testValue(new QLineEdit(QStringLiteral("0"))), m_result(new QLineEdit), m_triggerAddress(NumberEdit()),
      m_resultAddress(NumberEdit())
{
    m_testKind->addItems({QStringLiteral("读指令"), QStringLiteral("写指令")});
    m_result->setReadOnly(true);
    auto* editRead = new QPushButton(QStringLiteral("自定义"));
    auto* editWrite = new QPushButton(QStringLiteral("自定义"));
    auto* test = new QPushButton(QStringLiteral("测试"));
    auto* trigger = new QGroupBox(QStringLiteral("相机或startup触发"));
    auto* triggerForm = new QFormLayout(trigger);
    triggerForm->addRow(QStringLiteral("读指令"), m_readCommand);
    triggerForm->addRow(QStringLiteral("内存地址"), m_triggerAddress);
    triggerForm->addRow(editRead);
    auto* result = new QGroupBox(QStringLiteral("结果输出"));
    auto* resultForm = new QFormLayout(result);
    resultForm->addRow(QStringLiteral("写指令"), m_writeCommand);
    resultForm->addRow(QStringLiteral("内存地址"), m_resultAddress);
    resultForm->addRow(editWrite);
    auto* groups = new QHBoxLayout;
    groups->addWidget(trigger);
    groups->addWidget(result);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(m_testKind);
    testRow->addWidget(m_testValue);
    testRow->addWidget(test);
    testRow->addWidget(m_result, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(testRow);
    connect(editRead, &QPushButton::clicked, this, &CPageCustomScomm::OnEditReadCommands);
    connect(editWrite, &QPushButton::clicked, this, &CPageCustomScomm::OnEditWriteCommands);
    connect(test, &QPushButton::clicked, this, &CPageCustomScomm::TestCommand);

    std::string error;
    if (!m_protocol.Read(ProtocolFile(), &error)) {
        qWarning().noquote() << "custom protocol:" << QString::fromStdString(error);
        // a file that is there but refused (a newer version, a bad line) still holds commands
        m_refusedFile = QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(ProtocolFile())));
        ShowMessage(QStringLiteral("读取自定义协议文件错误"));
    }
    // Snapshot of the lists as read; SaveOptions compares against it to tell whether they were
    // edited.
    m_readText = m_protocol.ToText();
    FillCommandList(kCustReadCommand, m_readCommand);
    FillCommandList(kCustWriteCommand, m_writeCommand);
    LoadOptions();
}

// The pointers belong to the owning tab and are read at test time, so they always reflect its
// latest values; null falls back to defaults in TestCommand.
void CPageCustomScomm::SetTabValues(const SerialRecord* serial, const int* timeoutMs, const int* moduleAddress)
{
    m_serial = serial;
    m_timeoutMs = timeoutMs;
    m_moduleAddress = moduleAddress;
}

int CPageCustomScomm::FillCommandList(int kind, QComboBox* combo)
{
    combo->clear();
    const int count = m_protocol.GetCmdCount(kind);
    for (int i = 0; i < count; ++i) {
        const CustScommCmd* c = m_protocol.GetCmdAt(kind, i);
        combo->addItem(QString::fromStdString(c->name), c->id);
    }
    // No command is selected after a refill; callers that want a selection must set one.
    combo->setCurrentIndex(-1);
    return count;
}

void CPageCustomScomm::Show(const CustPageOptions& o)
{
    // An id not in the list gives index -1, so nothing is selected.
    m_readCommand->setCurrentIndex(m_readCommand->findData(o.readId));
    m_writeCommand->setCurrentIndex(m_writeCommand->findData(o.writeId));
    m_triggerAddress->setText(QString::number(o.triggerAddress));
    m_resultAddress->setText(QString::number(o.resultAddress));
}

CustPageOptions CPageCustomScomm::Take() const
{
    CustPageOptions o;
    o.readId = Id(m_readCommand);
    o.writeId = Id(m_writeCommand);
    // Text that is not a number gives 0 here; CheckNumbers is what reports it.
    o.triggerAddress = m_triggerAddress->text().toInt();
    o.resultAddress = m_resultAddress->text().toInt();
    return o;
}

void CPageCustomScomm::LoadOptions()
{
    CustPageOptions options;
    options.Load();
    Show(options);
}

bool CPageCustomScomm::SaveOptions()
{
    // The four keys are written first, whatever happens to the protocol file below.
    Take().Save();
    const QString path = QFile::decodeName(QByteArray::fromStdString(ProtocolFile()));
    if (m_refusedFile) {
        // Compares the serialised lists, so opening an editor and cancelling counts as no edit.
        if (m_protocol.ToText() == m_readText) return true;  // not edited: the refused file stays as it is
        // edited: the new lists are written, the refused file is kept aside first
        const QFileInfo info(path);
        const QString aside = FreeSideFilePath(info.path(), info.completeBaseName(), QStringLiteral("refused"), info.suffix());
        // If the rename fails, the function returns before any write, so the refused file is never
        // overwritten.
        if (!QFile::rename(path, aside)) {
            qWarning().noquote() << "custom protocol: cannot keep the refused file as" << aside;
            ShowMessage(QStringLiteral("保存自定义协议文件错误"));
            return false;
        }
        qWarning().noquote() << "custom protocol: the refused file is kept as" << aside;
        m_refusedFile = false;
    }
    // Creates the devices folder so that Save has somewhere to write.
    QDir().mkpath(AppFolder + QStringLiteral("/devices"));
    std::string error;
    if (m_protocol.Save(ProtocolFile(), &error)) {
        // The saved text becomes the new baseline for edit detection.
        m_readText = m_protocol.ToText();
        return true;
    }
    qWarning().noquote() << "custom protocol:" << QString::fromStdString(error);
    ShowMessage(QStringLiteral("保存自定义协议文件错误"));
    return false;
}

void CPageCustomScomm::RestoreDefaults()
{
    // Selects the first command of each list, or nothing when the list is empty.
    m_readCommand->setCurrentIndex(m_readCommand->count() > 0 ? 0 : -1);
    m_writeCommand->setCurrentIndex(m_writeCommand->count() > 0 ? 0 : -1);
    m_triggerAddress->setText(QStringLiteral("0"));
    m_resultAddress->setText(QStringLiteral("0"));
}

void CPageCustomScomm::OnEditReadCommands()
{
    // Refills whether the editor ended with OK or Cancel, which also clears the selection.
    ktrShowCustProtocolEditor(kCustReadCommand, m_protocol, this);
    FillCommandList(kCustReadCommand, m_readCommand);
}

void CPageCustomScomm::OnEditWriteCommands()
{
    ktrShowCustProtocolEditor(kCustWriteCommand, m_protocol, this);
    FillCommandList(kCustWriteCommand, m_writeCommand);
}

// Both addresses must parse as integers and the test value as a number. One error text covers all
// three.
bool CPageCustomScomm::CheckNumbers(QString* error) const
{
    bool ok = true;
    for (const QLineEdit* edit : {m_triggerAddress, m_resultAddress}) {
        edit->text().toInt(&ok);
        if (!ok) break;
    }
    if (ok) m_testValue->text().toDouble(&ok);
    if (!ok && error) *error = QStringLiteral("自定义协议地址或测试值不是数字");
    return ok;
}

QString CPageCustomScomm::ResultText() const { return m_result->text(); }

void CPageCustomScomm::TestCommand()
{
    const bool write = m_testKind->currentIndex() == 1;
    QComboBox* combo = write ? m_writeCommand : m_readCommand;
    // Silently does nothing without a selected command of the chosen kind.
    if (combo->currentIndex() < 0) return;
    CustScommCmd command;
    const int id = combo->currentData().toInt();
    // Fills `command` from the protocol by its id; the check fails when the id has no usable
    // command of that kind.
    if (!(write ? m_protocol.IsWritable(id, &command) : m_protocol.IsReadable(id, &command))) {
        ShowMessage(QStringLiteral("当前指令为空"));
        return;
    }
    const SerialRecord serial = m_serial ? *m_serial : SerialRecord{};
    // An unknown port index yields an empty path, which is reported like a failed open.
    const std::string path = ComPortPath(serial.portIndex, QFile::encodeName(ProfilePath()).toStdString()).value_or(std::string());
    const LineSettings line{serial.baud, serial.dataBits, serial.parity, serial.stopBits};
    std::string error;
    // The owner's timeout is raised to at least 1 ms; without an owner the default is 1200 ms.
    const int timeoutMs = m_timeoutMs ? std::max(1, *m_timeoutMs) : 1200;
    if (path.empty() || !m_protocol.Open(path, line, m_moduleAddress ? *m_moduleAddress : 0,
                                         std::chrono::milliseconds(timeoutMs), &error)) {
        ShowMessage(QStringLiteral("无法打开通信端口"));
        return;
    }
    const CustPageOptions o = Take();
    double value = write ? m_testValue->text().toDouble() : 0;
    std::string reply;
    // A write goes to the result address with the typed value. A read goes to the trigger address,
    // and the value is then shown from `value`.
    const bool ok = m_protocol.SendCmd(command, write ? o.resultAddress : o.triggerAddress, value, reply);
    // On failure `reply` holds the text to show. A read of data type 4 is shown with two decimals;
    // any other type is shown as an integer.
    if (!ok) m_result->setText(QString::fromStdString(reply));
    else if (write) m_result->setText(QStringLiteral("命令发送成功"));
    else if (command.dataType == 4) m_result->setText(QStringLiteral("命令发送成功,返回值: %1").arg(value, 0, 'f', 2));
    else m_result->setText(QStringLiteral("命令发送成功,返回值: %1").arg(static_cast<long long>(value)));
    // Reached only after a successful open, so each test opens and closes the port itself.
    m_protocol.Close();
}
