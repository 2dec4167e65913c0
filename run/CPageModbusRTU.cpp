// The Modbus RTU sub-page.
#include "CPageModbusRTU.h"

#include "ComPorts.h"
#include "MessageBoxSeam.h"
#include "ModbusRtu.h"
#include "Settings.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds a combo whose rows carry the function code as item data, so the code and not the row
// index is what gets matched and saved; for example, "多线圈(15)" sits at index 2 but stores 15.
QComboBox* CodeCombo(std::initializer_list<std::pair<const char*, int>> rows)
{
    auto* combo = new QComboBox;
    for (const auto& [text, code] : rows) combo->addItem(QString::fromUtf8(text), code);
    return combo;
}

// The row index is what Take stores as the type, so reordering these rows changes the saved
// values; only the result combo gets the fifth row, at index 4.
QComboBox* TypeCombo(bool withFloat)
{
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("位"), QStringLiteral("字节"), QStringLiteral("单字"), QStringLiteral("双字")});
    if (withFloat) combo->addItem(QStringLiteral("单精度浮点"));
    return combo;
}

// The validator is parented to the edit, so it is deleted with it; it still lets intermediate text
// such as "" or "-" stay in the field, which is why CheckNumbers checks again.
QLineEdit* NumberEdit()
{
    auto* edit = new QLineEdit;
    edit->setValidator(new QIntValidator(edit));
    return edit;
}

// Gives -1 when nothing is selected and the stored function code otherwise, so an empty combo
// never reads as code 0.
int Code(const QComboBox* combo) { return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt(); }

}  // namespace

CPageModbusRTU::CPageModbusRTU(QWidget* parent)
    : QWidget(parent),
      m_readCode(CodeCombo({{"线圈量(1)", 1}, {"输入量(2)", 2}, {"保持寄存器(3)", 3}, {"输入寄存器(4)", 4}})),
      m_writeCode(CodeCombo({{"单线圈(5)", 5}, {"单寄存器(6)", 6}, {"多线圈(15)", 15}, {"多寄存器(16)", 16}})),
      m_triggerType(TypeCombo(false)), m_resultType(TypeCombo(true)), m_triggerAddress(NumberEdit()),
      m_resultAddress(NumberEdit()), m_testValue(new QLineEdit), m_result(new QLabel(QStringLiteral("读写结果: 未知")))
{
    auto* trigger = new QGroupBox(QStringLiteral("相机或startup触发"));
    auto* triggerForm = new QFormLayout(trigger);
    triggerForm->addRow(QStringLiteral("读功能码"), m_readCode);
    triggerForm->addRow(QStringLiteral("数据类型"), m_triggerType);
    triggerForm->addRow(QStringLiteral("内存地址"), m_triggerAddress);
    auto* read = new QPushButton(QStringLiteral("读取"));
    triggerForm->addRow(read);
    auto* result = new QGroupBox(QStringLiteral("结果输出"));
    auto* resultForm = new QFormLayout(result);
    resultForm->addRow(QStringLiteral("写功能码"), m_writeCode);
    resultForm->addRow(QStringLiteral("数据类型"), m_resultType);
    resultForm->addRow(QStringLiteral("内存地址"), m_resultAddress);
    auto* write = new QPushButton(QStringLiteral("写入"));
    resultForm->addRow(m_testValue, write);
    connect(read, &QPushButton::clicked, this, &CPageModbusRTU::TestRead);
    connect(write, &QPushButton::clicked, this, &CPageModbusRTU::TestWrite);
    auto* groups = new QHBoxLayout;
    groups->addWidget(trigger);
    groups->addWidget(result);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(m_result);
    // Starts the test value at "0" so that CheckNumbers passes its toFloat check before anything
    // is typed.
    m_testValue->setText(QStringLiteral("0"));
    // Fills the widgets from the stored keys; the tab's records are still null here, so the test
    // buttons do nothing until SetTabValues.
    LoadOptions();
}

// Keeps only the pointers and reads through them when a test runs, so later edits on the tab are
// seen by the next test; the records must stay alive while a test can run.
void CPageModbusRTU::SetTabValues(const SerialRecord* serial, const int* timeoutMs, const int* moduleAddress)
{
    m_serial = serial;
    m_timeoutMs = timeoutMs;
    m_moduleAddress = moduleAddress;
}

void CPageModbusRTU::Show(const ModbusPageOptions& o)
{
    // findData gives -1 for a code that is not listed, which clears the selection; for example, a
    // stored readCode 7 shows an empty combo, and Take then yields -1.
    m_readCode->setCurrentIndex(m_readCode->findData(o.readCode));
    m_writeCode->setCurrentIndex(m_writeCode->findData(o.writeCode));
    // Out-of-range types clear the selection instead of picking a wrong row; for example,
    // triggerType 4 is beyond the trigger combo's four rows and shows empty, while the result
    // combo accepts it.
    m_triggerType->setCurrentIndex(o.triggerType >= 0 && o.triggerType < m_triggerType->count() ? o.triggerType : -1);
    m_resultType->setCurrentIndex(o.resultType >= 0 && o.resultType < m_resultType->count() ? o.resultType : -1);
    m_triggerAddress->setText(QString::number(o.triggerAddress));
    m_resultAddress->setText(QString::number(o.resultAddress));
}

ModbusPageOptions CPageModbusRTU::Take() const
{
    ModbusPageOptions o;
    o.readCode = Code(m_readCode);
    o.writeCode = Code(m_writeCode);
    o.triggerType = m_triggerType->currentIndex();
    o.resultType = m_resultType->currentIndex();
    // toInt yields 0 for text that is not a number, so Take never fails; bad text is reported only
    // by CheckNumbers.
    o.triggerAddress = m_triggerAddress->text().toInt();
    o.resultAddress = m_resultAddress->text().toInt();
    return o;
}

void CPageModbusRTU::LoadOptions()
{
    ModbusPageOptions options;
    options.Load();
    Show(options);
}

void CPageModbusRTU::SaveOptions() { Take().Save(); }

void CPageModbusRTU::RestoreDefaults()
{
    // The widgets show whatever Restore leaves in a fresh options object; SaveOptions is what
    // writes them.
    ModbusPageOptions options;
    options.Restore();
    Show(options);
}

bool CPageModbusRTU::CheckNumbers(QString* error) const
{
    // ok starts true and the loop stops at the first address that fails, so the test value is
    // checked only when both addresses parse.
    bool ok = true;
    for (const QLineEdit* edit : {m_triggerAddress, m_resultAddress}) {
        edit->text().toInt(&ok);
        if (!ok) break;
    }
    if (ok) m_testValue->text().toFloat(&ok);
    // One message covers all three fields, and it is set only when the caller passed an error
    // pointer.
    if (!ok && error) *error = QStringLiteral("Modbus地址或测试值不是数字");
    return ok;
}

QString CPageModbusRTU::ResultText() const { return m_result->text(); }

void CPageModbusRTU::TestRead() { RunTest(false); }
void CPageModbusRTU::TestWrite() { RunTest(true); }

void CPageModbusRTU::RunTest(bool write)
{
    // Without SetTabValues there are no line settings, so the buttons do nothing and show no
    // message.
    if (!m_serial) return;
    // Uses the widgets' current values and not the saved keys, so a setting can be tried before
    // OK.
    const ModbusPageOptions o = Take();
    const std::string path =
        ComPortPath(m_serial->portIndex, QFile::encodeName(ProfilePath()).toStdString()).value_or(std::string());
    const LineSettings line{m_serial->baud, m_serial->dataBits, m_serial->parity, m_serial->stopBits};
    ModbusRtu device;
    std::string error;
    // The tab's timeout is clamped to at least 1 ms; for example, 0 gives 1 ms, and with no
    // timeout record the wait is 1200 ms.
    const int timeoutMs = m_timeoutMs ? std::max(1, *m_timeoutMs) : 1200;
    if (path.empty() || !device.Open(path, line, m_moduleAddress ? *m_moduleAddress : 0,
                                     std::chrono::milliseconds(timeoutMs), &error)) {
        ShowMessage(QStringLiteral("无法打开通信端口"));
        return;
    }
    if (write) {
        // The value is parsed as a float, so large integers lose digits; for example, "16777217"
        // is written as 16777216.
        const double value = m_testValue->text().toFloat();
        const bool ok = device.WriteValues(o.writeCode, o.resultType, o.resultAddress, {value});
        m_result->setText(ok ? QStringLiteral("读写结果: 成功") : QStringLiteral("读写结果: 失败"));
    } else {
        double value = 0;
        const bool ok = device.ReadValue(o.readCode, o.triggerType, o.triggerAddress, &value);
        // A read value is shown with four decimals; for example, 3 appears as "读写结果: 3.0000".
        m_result->setText(ok ? QStringLiteral("读写结果: %1").arg(value, 0, 'f', 4) : QStringLiteral("读写结果: 失败"));
    }
    // The temporary device is closed after every test, so no port stays held by the page.
    device.Close();
}
