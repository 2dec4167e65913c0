// Loading, restoring and saving the external-control settings.
#include "DevCommOptions.h"

#include "ProfileKeys.h"
#include "Settings.h"
#include "TextCodec.h"

#include <QStringList>

#include <algorithm>

using namespace ProfileKeys;

void DevCommOptions::Load()
{
    kind = ReadPageInt(kCommDeviceType);
    serial.portIndex = ReadPageInt(kCommPortIndex);
    timeoutMs = ReadPageInt(kCommTimeout);
    pulseMs = ReadPageInt(kNotifyDuration);
    serial.baud = ReadPageInt(kCommPortRate);
    serial.parity = ReadPageInt(kCommParity);
    serial.dataBits = ReadPageInt(kCommDataBits);
    serial.stopBits = ReadPageInt(kCommStopBits);
    // The address text is cut to its first 64 characters, so an over-long stored value never
    // reaches the network record in full.
    network.address = ReadPageText(kNetAddr).left(64);
    network.port = ReadPageInt(kNetPort);
    motionInput = ReadPageInt(kTrvTrigAddress);
    outputResult = ReadPageInt(kOutputResult);
    fallingEdge = ReadPageInt(kTriggerAsFalling);
    moduleAddress = ReadPageInt(kRemoteAddress);
}

void DevCommOptions::Restore()
{
    // The restore values differ from the struct's own initial values (timeout 800 against 1000,
    // pulse 200 against 300, module address 1 against 0), so Restore and a fresh DevCommOptions
    // are not the same state.
    kind = 0;
    timeoutMs = 800;
    pulseMs = 200;
    motionInput = 5;
    // Aggregate order is portIndex, baud, dataBits, stopBits, parity: port 0, 9600 baud, 8 data
    // bits, stop-bit code 0 (one) and parity 0 (none).
    serial = SerialRecord{0, 9600, 8, 0, 0};
    fallingEdge = 0;
    moduleAddress = 1;
    outputResult = 0;
}

void DevCommOptions::SaveGeneral() const
{
    // Writes the same keys Load reads except the three flag keys, which only SaveFlags writes, so
    // a full save needs both calls.
    WriteProfileInt(kCommDeviceType, kind);
    WriteProfileInt(kCommPortIndex, serial.portIndex);
    WriteProfileInt(kCommTimeout, timeoutMs);
    // Only the stored value is capped and the member keeps what was typed: a pulseMs of 2000 stays
    // 2000 while kNotifyDurationLimit is written.
    WriteProfileInt(kNotifyDuration, std::min(pulseMs, kNotifyDurationLimit));
    WriteProfileInt(kCommPortRate, serial.baud);
    WriteProfileInt(kCommParity, serial.parity);
    WriteProfileInt(kCommDataBits, serial.dataBits);
    WriteProfileInt(kCommStopBits, serial.stopBits);
    WriteProfileText(kNetAddr, network.address);
    WriteProfileInt(kNetPort, network.port);
    WriteProfileInt(kTrvTrigAddress, motionInput);
}

void DevCommOptions::SaveFlags() const
{
    WriteProfileInt(kOutputResult, outputResult);
    WriteProfileInt(kTriggerAsFalling, fallingEdge);
    WriteProfileInt(kRemoteAddress, moduleAddress);
}

void ModbusPageOptions::Load()
{
    readCode = ReadPageInt(kTrigMemType);
    triggerType = ReadPageInt(kTrigDataType);
    triggerAddress = ReadPageInt(kTrigMemAddr);
    writeCode = ReadPageInt(kResultMemType);
    resultType = ReadPageInt(kResultDataType);
    resultAddress = ReadPageInt(kResultMemAddr);
}

// Aggregate order gives readCode 1 and writeCode 5, unlike the struct's initial writeCode of 1;
// the type and address fields go back to 0.
void ModbusPageOptions::Restore() { *this = ModbusPageOptions{1, 0, 0, 5, 0, 0}; }

void ModbusPageOptions::Save() const
{
    WriteProfileInt(kTrigMemType, readCode);
    WriteProfileInt(kTrigDataType, triggerType);
    WriteProfileInt(kTrigMemAddr, triggerAddress);
    WriteProfileInt(kResultMemType, writeCode);
    WriteProfileInt(kResultDataType, resultType);
    WriteProfileInt(kResultMemAddr, resultAddress);
}

void CustPageOptions::Load()
{
    readId = ReadPageInt(kCustScommTrigMemType);
    triggerAddress = ReadPageInt(kCustScommTrigMemAddr);
    writeId = ReadPageInt(kCustScommResultMemType);
    resultAddress = ReadPageInt(kCustScommResultMemAddr);
}

void CustPageOptions::Save() const
{
    WriteProfileInt(kCustScommTrigMemType, readId);
    WriteProfileInt(kCustScommTrigMemAddr, triggerAddress);
    WriteProfileInt(kCustScommResultMemType, writeId);
    WriteProfileInt(kCustScommResultMemAddr, resultAddress);
}

void SlavePageOptions::Load()
{
    request = ReadPageText(kRequest);
    response = ReadPageText(kResponse);
    delimiter = ReadPageInt(kDelimiter);
}

void SlavePageOptions::Save() const
{
    WriteProfileText(kRequest, request);
    WriteProfileText(kResponse, response);
    WriteProfileInt(kDelimiter, delimiter);
}

DevCommLayout LayoutForKind(int kind)
{
    // Starts with every control hidden and disabled; each kind then switches on its own set.
    DevCommLayout l;
    // Any nonzero kind shows the port label first; kind 6 turns it off again, and kinds outside
    // 0..6 such as 7 or -1 end with only that label, no text and nothing enabled.
    if (kind != 0) l.portLabel = true;
    if (kind == 1) {
        l.portLabelText = QStringLiteral("仅用于专用控制器");
    } else if (kind == 6) {
        l.portLabel = false;
        l.portButton = true;
    } else if (kind >= 2 && kind <= 5) {
        l.portLabelText = QStringLiteral("当前端口");
        l.portCombo = true;
        // Kind 3 shows the port combo without the port button; kinds 2, 4 and 5 show both.
        l.portButton = kind != 3;
    }
    l.modbusPage = kind == 2;
    l.custPage = kind == 4;
    l.slavePage = kind == 5 || kind == 6;
    l.motionInput = kind == 3;
    l.ioBoxes = kind == 1;
    // Kind 0 enables only the pulse length; kinds 5 and 6 leave every one of these disabled.
    l.pulseEnabled = kind >= 0 && kind <= 4;
    l.outputEnabled = kind >= 1 && kind <= 4;
    l.fallingEnabled = kind >= 1 && kind <= 4;
    l.addressEnabled = kind == 2 || kind == 4;
    l.timeoutEnabled = kind >= 2 && kind <= 5;
    return l;
}

QString HexDump(const QByteArray& bytes)
{
    QStringList parts;
    // The byte goes through unsigned char so values above 0x7F print as a single two-digit pair,
    // e.g. 0x80 as "80" rather than a sign-extended value.
    for (char c : bytes) parts << QStringLiteral("%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

bool IsDottedAddress(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char('.'));
    // There must be exactly four fields: "192.168.1" splits into three, and "1.2.3.4." splits into
    // five with an empty last one.
    if (fields.size() != 4)
        return false;
    for (const QString& field : fields) {
        // An empty field, one over three characters, or one with a leading zero such as "010"
        // fails here; a lone "0" is allowed.
        if (field.isEmpty() || field.size() > 3 || (field.size() > 1 && field[0] == QLatin1Char('0')))
            return false;
        for (const QChar c : field)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        // Three digits can still exceed a byte: "256" passes the checks above and fails here.
        if (field.toInt() > 255)
            return false;
    }
    return true;
}

QString CutToSlaveText(const QString& text)
{
    const std::string gbk = TextCodec::Utf8ToGbk(text.toStdString());
    // Length is measured in GBK bytes, not QString characters, because two-byte GBK characters
    // fill the buffer faster; text within the limit comes back unchanged.
    if (gbk.size() <= static_cast<std::size_t>(kSlaveTextBytes))
        return text;
    // GbkPrefixLength picks how many of the first kSlaveTextBytes bytes to keep before the text is
    // converted back to UTF-8.
    return QString::fromStdString(TextCodec::GbkToUtf8(gbk.substr(0, TextCodec::GbkPrefixLength(gbk, kSlaveTextBytes))));
}

QByteArray SlaveTestLine(const QString& command, int delimiter)
{
    QByteArray line = QByteArray::fromStdString(TextCodec::Utf8ToGbk(command.trimmed().toStdString()));  // as the run sends
    // Blank input returns before any delimiter is added, so a bare terminator is never produced.
    if (line.isEmpty()) return {};
    // Delimiter 1 adds CR, 2 adds LF and 3 adds CR LF; 0 or any other value leaves the text with
    // no terminator.
    if (delimiter == 1) line += '\r';
    else if (delimiter == 2) line += '\n';
    else if (delimiter == 3) line += "\r\n";
    return line;
}
