// The production-equipment links a run opens: Modbus RTU and the two free slaves.
#pragma once

#include "PlcResultOutput.h"
#include "ResultOutput.h"

#include <memory>

class CScommFreeSlave;
class CTcpFreeSlave;
class ModbusRtu;

/// Opens the device [IOMODULE] comm_device_type names, with the settings of that section; every
/// failure posts its line at level -1. The local digital IO (1) and the motion platform (3) have
/// no Linux driver and always fail their open with their lines; the custom protocol (4) is
/// refused as not provided. Thread: GUI for open and close; the trigger source on the trigger thread.
class CommDevices : public ResultOutput {
public:
    CommDevices();
    ~CommDevices() override;

    bool OpenCommDevice() override;
    void CloseCommDevice() override;
    std::unique_ptr<TriggerSource> MakeTriggerSource() override;
    /// Modbus RTU: the flagged values and the result pulse (at least 5 ms when `manual`).
    void Write(const InspectRunContext& context, bool manual) override;
    /// The result output of the current kind; `pulseMs` gets notify_duration.
    ResultOutputConfig ReadResultOutputConfig(int* pulseMs);

    CScommFreeSlave& SerialFreeSlave() { return *m_serialSlave; }
    CTcpFreeSlave& TcpFreeSlave() { return *m_tcpSlave; }
    ModbusRtu& Modbus() { return *m_modbus; }

private:
    bool OpenModbus();
    bool OpenSerialFreeSlave();
    bool OpenTcpFreeSlave();

    std::unique_ptr<ModbusRtu> m_modbus;
    std::unique_ptr<CScommFreeSlave> m_serialSlave;
    std::unique_ptr<CTcpFreeSlave> m_tcpSlave;
};
