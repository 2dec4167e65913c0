// The production-equipment links a run opens: digital IO, Modbus RTU, the motion platform, the
// custom serial protocol and the two free slaves.
#pragma once

#include "CTrvMotion.h"
#include "PlcResultOutput.h"
#include "ResultOutput.h"

#include <QString>

#include <memory>
#include <optional>

class CCustProtocol;
class CScommFreeSlave;
class CTcpFreeSlave;
class DigitalIo;
class ModbusRtu;

/// Lampdesk's motion settings: [TRV604] of lampdesk.ini in the program folder (read only).
struct LampdeskSettings {
    double rangeX = 200;
    double rangeY = 200;
    TrvSettings motion;
};
LampdeskSettings ReadLampdeskSettings(const QString& iniFile);

/// The whole of escript/trvscript.tmp in the program folder; nullopt when it is missing or empty.
std::optional<QString> LoadTrvStartupScript();

/// Opens the device [IOMODULE] comm_device_type names, with the settings of that section; every
/// failure posts its line at level -1. The local digital IO (1) and the motion platform (3) come
/// from their driver seams, which hold no driver in the program: their opens fail with their
/// lines and a line saying no driver exists. Thread: GUI for open and close; the trigger source
/// on the trigger thread; Write on the writing thread.
class CommDevices : public ResultOutput, private TrvEventListener {
public:
    CommDevices();
    ~CommDevices() override;

    bool OpenCommDevice() override;
    void CloseCommDevice() override;
    /// Halts the motion platform (kind 3 only); taken under the platform's lock, beside a motion
    /// command the worker may be running.
    void StopMotion() override;
    std::unique_ptr<TriggerSource> MakeTriggerSource() override;
    /// The result of the current kind (nothing for kinds 0, 5 and 6); with `manual` the Modbus and
    /// digital IO pulse is at least 5 ms.
    void Write(const InspectRunContext& context, bool manual) override;
    const QString* StartupScriptOverride() const override { return m_trvScript ? &*m_trvScript : nullptr; }
    bool RegisterScriptDevice(CInterpreter& engine) override;
    /// The result output of the current kind; `pulseMs` gets notify_duration.
    ResultOutputConfig ReadResultOutputConfig(int* pulseMs);

    CScommFreeSlave& SerialFreeSlave() { return *m_serialSlave; }
    CTcpFreeSlave& TcpFreeSlave() { return *m_tcpSlave; }
    ModbusRtu& Modbus() { return *m_modbus; }
    CCustProtocol& CustProtocol() { return *m_custProtocol; }
    /// Between an open of kind 1 (or 3) and its close; nullptr otherwise.
    DigitalIo* DigitalIoDevice() { return m_digitalIo.get(); }
    CTrvMotion* Motion() { return m_motion.get(); }

private:
    bool OpenDigitalIo();
    bool OpenModbus();
    bool OpenMotion();
    bool OpenCustProtocol();
    bool OpenSerialFreeSlave();
    bool OpenTcpFreeSlave();
    std::unique_ptr<TriggerSource> MakeMotionTrigger();
    // TrvEventListener, on the platform's thread: posted to the main window.
    void OnCommError() override;
    void OnEmergency(bool stopped) override;
    void OnPaused(bool paused) override;

    std::unique_ptr<ModbusRtu> m_modbus;
    std::unique_ptr<CScommFreeSlave> m_serialSlave;
    std::unique_ptr<CTcpFreeSlave> m_tcpSlave;
    std::unique_ptr<CCustProtocol> m_custProtocol;
    std::unique_ptr<DigitalIo> m_digitalIo;
    std::unique_ptr<CTrvMotion> m_motion;
    bool m_motionConnected = false;
    std::optional<QString> m_trvScript;  // on_startup of this run only
};
