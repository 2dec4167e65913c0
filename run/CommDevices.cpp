// Opening and closing the run's device, and its trigger source and result output by kind.
#include "CommDevices.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "CCustProtocol.h"
#include "CScommFreeSlave.h"
#include "ComPorts.h"
#include "CTcpFreeSlave.h"
#include "CTriggerCustScomm.h"
#include "DeviceResultOutput.h"
#include "LockedTrvMotion.h"
#include "DeviceTriggerWatcher.h"
#include "DigitalIoDriver.h"
#include "FreeSlaveServer.h"
#include "IoInputWatcher.h"
#include "ModbusRtu.h"
#include "MotionDrivers.h"
#include "NumberText.h"
#include "PrivateProfile.h"
#include "ProfileKeys.h"
#include "ScriptDeviceFunctions.h"
#include "Settings.h"

#include <QDebug>
#include <QFile>

#include <algorithm>

#include <chrono>

using namespace ProfileKeys;

namespace {

/// The port of [IOMODULE] comm_port_index through [COMPORTS]; empty when it maps to no port.
std::string ComPath(int portIndex)
{
    // A port index with no [COMPORTS] mapping gives an empty path, which ReadSerialOpen reports as
    // "no such port".
    return ComPortPath(portIndex, QFile::encodeName(ProfilePath()).toStdString()).value_or(std::string());
}

LineSettings ReadLine(const ProfileKey& stopBitsKey)
{
    return LineSettings{ReadProfileInt(kCommPortRate), ReadProfileInt(kCommDataBits), ReadProfileInt(kCommParity),
                        ReadProfileInt(stopBitsKey)};
}

// Always returns false so that callers can return Fail(...) directly; the reason goes only to
// qWarning, while the log gets just the line.
bool Fail(const QString& line, const std::string& why)
{
    PostLog(-1, line);
    if (!why.empty()) qWarning().noquote() << line << QString::fromStdString(why);
    return false;
}

QString ComLine(const char* text, int portIndex)
{
    // Ports are shown 1-based, so index 0 appears as COM1.
    return QString::fromUtf8(text).arg(portIndex + 1);
}

int LampdeskInt(const char* key, int fallback, const std::string& file)
{
    return GetPrivateProfileIntA("TRV604", key, fallback, file.c_str());
}

double LampdeskReal(const char* key, const std::string& file)
{
    char text[123] = {};
    // A missing key reads as "200", so both ranges default to 200; longer stored text is cut to
    // the buffer.
    GetPrivateProfileStringA("TRV604", key, "200", text, sizeof text, file.c_str());
    return NumberText::ParseDouble(text);
}

/// The serial devices' shared settings; empty `why` when they can be used.
struct SerialOpen {
    int portIndex = 0;
    std::string path;
    LineSettings line;
    std::string why;
};

SerialOpen ReadSerialOpen(const ProfileKey& stopBitsKey)
{
    SerialOpen open;
    open.portIndex = ReadProfileInt(kCommPortIndex);
    open.path = ComPath(open.portIndex);
    open.line = ReadLine(stopBitsKey);
    // A missing port is reported before the line settings are checked, so why names only the first
    // problem.
    open.why = open.path.empty() ? "no such port" : CheckLineSettings(open.line);
    return open;
}

}  // namespace

LampdeskSettings ReadLampdeskSettings(const QString& iniFile)
{
    const std::string file = QFile::encodeName(iniFile).toStdString();
    LampdeskSettings settings;
    settings.rangeX = LampdeskReal("range_x", file);
    settings.rangeY = LampdeskReal("range_y", file);
    TrvSettings& m = settings.motion;
    // Missing keys fall back to speed 51, acc 51, gear_ratio 10 and motor_resolution 1000.
    m.speed = LampdeskInt("speed", 51, file);
    m.acceleration = LampdeskInt("acc", 51, file);
    m.gearRatio = LampdeskInt("gear_ratio", 10, file);
    m.motorResolution = LampdeskInt("motor_resolution", 1000, file);
    m.enableFlags = 0;
    const std::pair<const char*, int> flags[] = {{"enable_emergence", kTrvEmergencyInput},
                                                 {"enable_pause", kTrvPauseInput},
                                                 {"enable_home_pause", kTrvPauseWhileHoming},
                                                 {"enable_autoreset", kTrvAutoReset}};
    // Each flag key defaults to 1, so a file without these keys enables all four flags; only a
    // stored 0 clears one.
    for (const auto& [key, flag] : flags)
        if (LampdeskInt(key, 1, file) != 0) m.enableFlags |= flag;
    return settings;
}

std::optional<QString> LoadTrvStartupScript()
{
    QFile file(AppFolder + QStringLiteral("/escript/trvscript.tmp"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = file.readAll();
    // An empty file gives nullopt, the same as a missing or unreadable one, so an empty script
    // counts as none.
    if (text.isEmpty()) return std::nullopt;
    return QString::fromUtf8(text);
}

CommDevices::CommDevices()
    : m_modbus(std::make_unique<ModbusRtu>()), m_serialSlave(std::make_unique<CScommFreeSlave>()),
      m_tcpSlave(std::make_unique<CTcpFreeSlave>()), m_custProtocol(std::make_unique<CCustProtocol>())
{
    // The lambda captures nothing, so it stays valid for as long as either slave keeps it.
    const auto log = [](int level, const std::string& text) { PostLog(level, QString::fromStdString(text)); };
    m_serialSlave->SetLog(log);
    m_tcpSlave->SetLog(log);
}

CommDevices::~CommDevices()
{
    // Closes every device before the members are destroyed; the qualified name calls this class's
    // own version.
    CommDevices::CloseCommDevice();
}

bool CommDevices::OpenCommDevice()
{
    // The kind is kept, so MakeTriggerSource, Write, StopMotion and RegisterScriptDevice follow
    // the kind read at open time and not later profile changes.
    m_commDeviceType = ReadProfileInt(kCommDeviceType);
    switch (m_commDeviceType) {
    // Kind 0 means no external device and counts as success.
    case 0: return true;
    case 1: return OpenDigitalIo();
    case 2: return OpenModbus();
    case 3: return OpenMotion();
    case 4: return OpenCustProtocol();
    case 5: return OpenSerialFreeSlave();
    case 6: return OpenTcpFreeSlave();
    default: return ResultOutput::OpenCommDevice();
    }
}

bool CommDevices::OpenDigitalIo()
{
    m_digitalIo = CreateDigitalIo();
    if (!m_digitalIo) {
        PostLog(-1, QStringLiteral("本地数字IO创建失败"));
        // A missing driver posts two log lines, the creation failure and then the reason.
        return Fail(QStringLiteral("本地数字IO: 本机没有此设备的驱动程序"), {});
    }
    std::string why;
    if (!m_digitalIo->Open(&why)) return Fail(QStringLiteral("打开本地数字IO失败"), why);
    return true;
}

bool CommDevices::OpenModbus()
{
    const SerialOpen open = ReadSerialOpen(kCommStopBits);
    const int station = ReadProfileInt(kRemoteAddress);
    std::string why = open.why;
    // The station range is checked before the port is touched; for example, station 248 fails with
    // the port-creation message.
    if (why.empty() && (station < 0 || station > 247)) why = "station outside 0..247";
    if (!why.empty()) return Fail(ComLine("端口创建失败，当前端口号:COM%1", open.portIndex), why);
    // The timeout is clamped to at least 1 ms, as in the page tests.
    if (!m_modbus->Open(open.path, open.line, station, std::chrono::milliseconds(std::max(1, ReadProfileInt(kCommTimeout))), &why))
        return Fail(ComLine("串口打开失败，当前端口号:COM%1", open.portIndex), why);
    return true;
}

bool CommDevices::OpenMotion()
{
    // The script is cleared on every open, so a script from an earlier open does not remain when
    // autoload is off.
    m_trvScript.reset();
    if (ReadProfileInt(kAutoLoadTrvScript) != 0) m_trvScript = LoadTrvStartupScript();
    // The port name is built directly from the index as COM<n+1>, not through [COMPORTS] like the
    // other serial kinds.
    const QString port = QStringLiteral("COM%1").arg(ReadProfileInt(kCommPortIndex) + 1);
    if (std::unique_ptr<CTrvMotion> driver = CreateTrvMotion())
        m_motion = std::make_unique<LockedTrvMotion>(std::move(driver));
    if (!m_motion) {
        PostLog(-1, QStringLiteral("TRV初始化失败，当前端口号%1").arg(port));
        return Fail(QStringLiteral("TRV604: 本机没有此设备的驱动程序"), {});
    }
    const LampdeskSettings lampdesk = ReadLampdeskSettings(AppFolder + QStringLiteral("/lampdesk.ini"));
    TrvSettings settings = lampdesk.motion;
    settings.timeoutMs = ReadProfileInt(kCommTimeout);
    m_motion->SetRange(1, lampdesk.rangeX);
    m_motion->SetRange(2, lampdesk.rangeY);
    m_motion->SetSettings(settings);
    m_motion->SetListener(this);
    // The line parameters here are fixed and do not come from the profile.
    if (!m_motion->Init(port.toStdString(), 9600, 0, 1, 8, 1024))
        return Fail(QStringLiteral("TRV初始化失败，当前端口号%1").arg(port), {});
    if (!m_motion->Connect()) {
        // The last error is read before UnInit, so the emergency-stop case gets its own message.
        const bool emergency = m_motion->GetLastError() == kTrvEmergencyStopped;
        m_motion->UnInit();
        return Fail(emergency ? QStringLiteral("设备处在紧急停止状态，请先释放。")
                              : QStringLiteral("串口%1启动通信失败").arg(port), {});
    }
    // MakeMotionTrigger builds a trigger only after this flag is set.
    m_motionConnected = true;
    return true;
}

bool CommDevices::OpenCustProtocol()
{
    const SerialOpen open = ReadSerialOpen(kCommStopBits);
    const int station = ReadProfileInt(kRemoteAddress);
    std::string why;
    // The protocol first: a missing or broken file touches no port.
    if (!m_custProtocol->Read(CustProtocolPath(QFile::encodeName(AppFolder).toStdString()), &why))
        return Fail(QStringLiteral("读取自定义协议文件错误"), why);
    why = open.why;
    if (!why.empty()) return Fail(ComLine("端口创建失败，当前端口号:COM%1", open.portIndex), why);
    if (!m_custProtocol->Open(open.path, open.line, station, std::chrono::milliseconds(std::max(1, ReadProfileInt(kCommTimeout))), &why))
        return Fail(ComLine("串口打开失败，当前端口号:COM%1", open.portIndex), why);
    return true;
}

bool CommDevices::OpenSerialFreeSlave()
{
    // The free slave reads its stop bits from a different key than Modbus and the custom protocol.
    const SerialOpen open = ReadSerialOpen(kCommStopBitsThirdReader);
    std::string why = open.why;
    if (!why.empty()) return Fail(ComLine("端口创建失败，当前端口号:COM%1", open.portIndex), why);
    m_serialSlave->SetSerial(open.path, open.line);
    if (!m_serialSlave->Open(&why)) return Fail(ComLine("串口打开失败，当前端口号:COM%1", open.portIndex), why);
    return true;
}

bool CommDevices::OpenTcpFreeSlave()
{
    const QString address = ReadProfileText(kNetAddr);
    const int port = ReadProfileInt(kNetPort);
    m_tcpSlave->SetListen(address.toStdString(), port);
    std::string why;
    if (!m_tcpSlave->Open(&why)) {
        // Reports "监听失败" when the address parsed and the port is in range, and "创建失败" otherwise,
        // judged from the slave's error text; for example, port 70000 gives the creation message.
        const bool parses = why.find("does not parse") == std::string::npos && port >= 0 && port <= 65535;
        const char* text = parses ? "端口监听失败，当前端口号:%1， 网口监听地址: %2" : "端口创建失败，当前端口号:%1， 网口监听地址: %2";
        return Fail(QString::fromUtf8(text).arg(port).arg(address), why);
    }
    return true;
}

void CommDevices::StopMotion()
{
    // Stops only when motion is the open kind.
    if (m_commDeviceType == 3 && m_motion)
        m_motion->Stop();
}

void CommDevices::CloseCommDevice()
{
    // Closes every kind and not just m_commDeviceType, so nothing opened under an earlier kind
    // stays open.
    m_modbus->Close();
    m_serialSlave->Close();
    m_tcpSlave->Close();
    m_custProtocol->Close();
    if (m_digitalIo) m_digitalIo->Close();
    m_digitalIo.reset();
    if (m_motion) {
        // Stops and uninitialises before clearing the listener, then deletes the driver so no
        // callbacks reach this object afterwards.
        m_motion->Stop();
        m_motion->UnInit();
        m_motion->SetListener(nullptr);
    }
    m_motion.reset();
    m_motionConnected = false;
    m_trvScript.reset();
}

std::unique_ptr<TriggerSource> CommDevices::MakeTriggerSource()
{
    switch (m_commDeviceType) {
    case 1:
    case 2: {
        // Shared ownership lets the poller, with its last level, live as long as the callback
        // copies that hold it.
        auto poller = std::make_shared<CTrigger>();
        poller->device = m_commDeviceType == 1 ? static_cast<CDevice*>(m_digitalIo.get()) : m_modbus.get();
        // Without an open device there is no trigger source, and the caller gets null.
        if (!poller->device || !poller->device->IsOpen()) return nullptr;
        poller->fallingEdge = ReadProfileInt(kTriggerAsFalling);
        // Digital IO keeps the poller's defaults: memory type 0, data type 0 (bool), address 0 and
        // bitPosition -1.
        if (m_commDeviceType == 2) {
            poller->memoryType = ReadProfileInt(kTrigMemType);
            poller->dataType = ReadProfileInt(kTrigDataType);
            poller->address = ReadProfileInt(kTrigMemAddr);
            poller->bitPosition = ReadProfileInt(kTrigDataPos);
        }
        // Only the fired flag reaches the watcher; Check's status code is dropped.
        return std::make_unique<DeviceTriggerWatcher>([poller] { return poller->Check(); });
    }
    case 3: return MakeMotionTrigger();
    case 4: {
        if (!m_custProtocol->IsOpen()) return nullptr;
        auto poller = std::make_shared<CTriggerCustScomm>();
        poller->protocol = m_custProtocol.get();
        poller->fallingEdge = ReadProfileInt(kTriggerAsFalling);
        poller->memoryType = ReadProfileInt(kCustScommTrigMemType);
        poller->address = ReadProfileInt(kCustScommTrigMemAddr);
        return std::make_unique<DeviceTriggerWatcher>([poller] { return poller->Check(); });
    }
    case 5: return m_serialSlave->IsOpen() ? std::make_unique<FreeSlaveServer>(*m_serialSlave) : nullptr;
    case 6: return m_tcpSlave->IsOpen() ? std::make_unique<FreeSlaveServer>(*m_tcpSlave) : nullptr;
    default: return nullptr;
    }
}

std::unique_ptr<TriggerSource> CommDevices::MakeMotionTrigger()
{
    if (!m_motion || !m_motionConnected) return nullptr;
    auto watcher = std::make_shared<IoInputWatcher>();
    watcher->card = m_motion.get();
    watcher->fallingEdge = ReadProfileInt(kTriggerAsFalling);
    watcher->inputMask = MotionInputMask(ReadProfileInt(kTrvTrigAddress));
    // The pulse is at least 5 ms; a stored 0 gives 5.
    const int pulseMs = std::max(ReadProfileInt(kNotifyDuration), 5);
    ResultOutputConfig config;
    config.outputOn = ReadProfileInt(kOutputResult);
    CLksCard* card = m_motion.get();
    // Besides polling, the motion trigger carries an output callback that writes each result to
    // the motion table with this pulse.
    return std::make_unique<DeviceTriggerWatcher>([watcher] { return watcher->Poll(); },
                                                  [card, config, pulseMs](TriggerLink& link) {
                                                      OutputResultToMotionTable(*card, link.Context(), config, pulseMs);
                                                  });
}

ResultOutputConfig CommDevices::ReadResultOutputConfig(int* pulseMs)
{
    *pulseMs = ReadProfileInt(kNotifyDurationResultOutput);
    ResultOutputConfig config;
    config.outputOn = ReadProfileInt(kOutputResult);
    switch (m_commDeviceType) {
    case 1:
        // Digital IO writes to fixed memory type 1, data type 0, address 0.
        config.device = m_digitalIo.get();
        config.memoryType = 1;
        config.dataType = 0;
        config.resultAddress = 0;
        break;
    case 2:
        config.device = m_modbus.get();
        config.memoryType = ReadProfileInt(kResultMemType);
        config.dataType = ReadProfileInt(kResultDataType);
        config.resultAddress = ReadProfileInt(kResultMemAddr);
        break;
    // The custom protocol leaves device null, so Write sends its result through
    // OutputResultToCustProtocol and not the PLC path.
    case 4:
        config.memoryType = ReadProfileInt(kCustScommResultMemType);
        config.resultAddress = ReadProfileInt(kCustScommResultMemAddr);
        config.dataType = 0;
        break;
    default: break;
    }
    return config;
}

void CommDevices::Write(const InspectRunContext& context, bool manual)
{
    int pulseMs = 0;
    const ResultOutputConfig config = ReadResultOutputConfig(&pulseMs);
    // Manual writes to a device pulse for at least 5 ms, while automatic ones use the stored
    // value; for example, a stored 2 gives 5 manual and 2 automatic.
    if (config.device) OutputResultToPlc(context, config, manual ? std::max(pulseMs, 5) : pulseMs, m_commDeviceType);
    else if (m_commDeviceType == 3 && m_motion) OutputResultToMotionTable(*m_motion, context, config, pulseMs);
    else if (m_commDeviceType == 4) OutputResultToCustProtocol(*m_custProtocol, context, config, pulseMs);
}

bool CommDevices::RegisterScriptDevice(CInterpreter& engine)
{
    switch (m_commDeviceType) {
    // Kinds 1 and 3 check their pointer, since those members exist only after a successful open;
    // the Modbus and protocol members always exist from the constructor. Other kinds register
    // nothing and succeed.
    case 1: return m_digitalIo && RegisterDigitalIoFunctions(engine, m_digitalIo.get());
    case 2: return RegisterModbusFunctions(engine, m_modbus.get());
    case 3: return m_motion && RegisterMotionFunctions(engine, m_motion.get());
    case 4: return RegisterCustProtocolFunctions(engine, m_custProtocol.get());
    default: return true;
    }
}

// These are the listener callbacks set in OpenMotion; each only posts a message to the main
// window, with flags passed as 0 or 1.
void CommDevices::OnCommError() { PostToMainWindow(MsgMotionCommError); }

void CommDevices::OnEmergency(bool stopped) { PostToMainWindow(MsgMotionEmergency, 0, stopped ? 1 : 0); }

void CommDevices::OnPaused(bool paused) { PostToMainWindow(MsgMotionPaused, paused ? 1 : 0); }
