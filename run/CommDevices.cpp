// Opening and closing the run's device.
#include "CommDevices.h"

#include "AppLog.h"
#include "ComPorts.h"
#include "CTcpFreeSlave.h"
#include "DeviceTriggerWatcher.h"
#include "FreeSlaveServer.h"
#include "ModbusRtu.h"
#include "ProfileKeys.h"
#include "Settings.h"

#include <QDebug>
#include <QFile>

#include <chrono>

using namespace ProfileKeys;

namespace {

/// The port of [IOMODULE] comm_port_index through [COMPORTS]; empty when it maps to no port.
std::string ComPath(int portIndex)
{
    return ComPortPath(portIndex, QFile::encodeName(ProfilePath()).toStdString()).value_or(std::string());
}

LineSettings ReadLine(const ProfileKey& stopBitsKey)
{
    return LineSettings{ReadProfileInt(kCommPortRate), ReadProfileInt(kCommDataBits), ReadProfileInt(kCommParity),
                        ReadProfileInt(stopBitsKey)};
}

bool Fail(const QString& line, const std::string& why)
{
    PostLog(-1, line);
    if (!why.empty()) qWarning().noquote() << line << QString::fromStdString(why);
    return false;
}

QString ComLine(const char* text, int portIndex)
{
    return QString::fromUtf8(text).arg(portIndex + 1);
}

}  // namespace

CommDevices::CommDevices()
    : m_modbus(std::make_unique<ModbusRtu>()), m_serialSlave(std::make_unique<CScommFreeSlave>()),
      m_tcpSlave(std::make_unique<CTcpFreeSlave>())
{
    const auto log = [](int level, const std::string& text) { PostLog(level, QString::fromStdString(text)); };
    m_serialSlave->SetLog(log);
    m_tcpSlave->SetLog(log);
}

CommDevices::~CommDevices()
{
    CommDevices::CloseCommDevice();
}

bool CommDevices::OpenCommDevice()
{
    m_commDeviceType = ReadProfileInt(kCommDeviceType);
    switch (m_commDeviceType) {
    case 0: return true;
    case 1:
        PostLog(-1, QStringLiteral("本地数字IO创建失败"));
        return Fail(QStringLiteral("本地数字IO: 本机没有此设备的驱动程序"), {});
    case 2: return OpenModbus();
    case 3: {
        PostLog(-1, QStringLiteral("TRV初始化失败，当前端口号COM%1").arg(ReadProfileInt(kCommPortIndex) + 1));
        return Fail(QStringLiteral("TRV604: 本机没有此设备的驱动程序"), {});
    }
    case 5: return OpenSerialFreeSlave();
    case 6: return OpenTcpFreeSlave();
    default: return ResultOutput::OpenCommDevice();
    }
}

bool CommDevices::OpenModbus()
{
    const int portIndex = ReadProfileInt(kCommPortIndex);
    const std::string path = ComPath(portIndex);
    const int station = ReadProfileInt(kRemoteAddress);
    const LineSettings line = ReadLine(kCommStopBits);
    std::string why = path.empty() ? "no such port" : CheckLineSettings(line);
    if (why.empty() && (station < 0 || station > 247)) why = "station outside 0..247";
    if (!why.empty()) return Fail(ComLine("端口创建失败，当前端口号:COM%1", portIndex), why);
    if (!m_modbus->Open(path, line, station, std::chrono::milliseconds(std::max(1, ReadProfileInt(kCommTimeout))), &why))
        return Fail(ComLine("串口打开失败，当前端口号:COM%1", portIndex), why);
    return true;
}

bool CommDevices::OpenSerialFreeSlave()
{
    const int portIndex = ReadProfileInt(kCommPortIndex);
    const std::string path = ComPath(portIndex);
    const LineSettings line = ReadLine(kCommStopBitsThirdReader);
    std::string why = path.empty() ? "no such port" : CheckLineSettings(line);
    if (!why.empty()) return Fail(ComLine("端口创建失败，当前端口号:COM%1", portIndex), why);
    m_serialSlave->SetSerial(path, line);
    if (!m_serialSlave->Open(&why)) return Fail(ComLine("串口打开失败，当前端口号:COM%1", portIndex), why);
    return true;
}

bool CommDevices::OpenTcpFreeSlave()
{
    const QString address = ReadProfileText(kNetAddr);
    const int port = ReadProfileInt(kNetPort);
    m_tcpSlave->SetListen(address.toStdString(), port);
    std::string why;
    if (!m_tcpSlave->Open(&why)) {
        const bool parses = why.find("does not parse") == std::string::npos && port >= 0 && port <= 65535;
        const char* text = parses ? "端口监听失败，当前端口号:%1， 网口监听地址: %2" : "端口创建失败，当前端口号:%1， 网口监听地址: %2";
        return Fail(QString::fromUtf8(text).arg(port).arg(address), why);
    }
    return true;
}

void CommDevices::CloseCommDevice()
{
    m_modbus->Close();
    m_serialSlave->Close();
    m_tcpSlave->Close();
}

std::unique_ptr<TriggerSource> CommDevices::MakeTriggerSource()
{
    switch (m_commDeviceType) {
    case 2: {
        if (!m_modbus->IsOpen()) return nullptr;
        CTrigger poller;
        poller.device = m_modbus.get();
        poller.fallingEdge = ReadProfileInt(kTriggerAsFalling);
        poller.memoryType = ReadProfileInt(kTrigMemType);
        poller.dataType = ReadProfileInt(kTrigDataType);
        poller.address = ReadProfileInt(kTrigMemAddr);
        poller.bitPosition = ReadProfileInt(kTrigDataPos);
        return std::make_unique<DeviceTriggerWatcher>(poller);
    }
    case 5: return m_serialSlave->IsOpen() ? std::make_unique<FreeSlaveServer>(*m_serialSlave) : nullptr;
    case 6: return m_tcpSlave->IsOpen() ? std::make_unique<FreeSlaveServer>(*m_tcpSlave) : nullptr;
    default: return nullptr;
    }
}

ResultOutputConfig CommDevices::ReadResultOutputConfig(int* pulseMs)
{
    *pulseMs = ReadProfileInt(kNotifyDurationResultOutput);
    ResultOutputConfig config;
    config.outputOn = ReadProfileInt(kOutputResult);
    if (m_commDeviceType == 2) {
        config.device = m_modbus.get();
        config.memoryType = ReadProfileInt(kResultMemType);
        config.dataType = ReadProfileInt(kResultDataType);
        config.resultAddress = ReadProfileInt(kResultMemAddr);
    }
    return config;
}

void CommDevices::Write(const InspectRunContext& context, bool manual)
{
    if (m_commDeviceType != 2) return;
    int pulseMs = 0;
    const ResultOutputConfig config = ReadResultOutputConfig(&pulseMs);
    OutputResultToPlc(context, config, manual ? std::max(pulseMs, 5) : pulseMs);
}
