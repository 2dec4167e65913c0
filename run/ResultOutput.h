// The communication device of a run as the run control opens it and writes each result to it.
#pragma once

#include <memory>

class CInterpreter;
class QString;
struct InspectRunContext;
class TriggerSource;

/// The device chosen by [IOMODULE] comm_device_type: 0 none, 1 digital IO, 2 Modbus RTU,
/// 3 motion platform, 4 custom serial protocol, 5 serial free slave, 6 TCP free slave.
/// This base opens kind 0 only, which writes nothing, and refuses every other kind; the run's
/// devices (CommDevices) override it.
/// Thread: GUI for open and close; Write on the thread that writes the result (trigger or GUI).
class ResultOutput {
public:
    virtual ~ResultOutput() = default;
    /// Reads comm_device_type and opens that device; false, with a log line, when it cannot.
    virtual bool OpenCommDevice();
    /// Closes whatever OpenCommDevice opened; idempotent.
    virtual void CloseCommDevice();
    /// Halts the motion platform when it is the device; the run's stop calls it between joining the
    /// trigger thread and the worker.
    virtual void StopMotion() {}
    /// The kind the last OpenCommDevice read; -1 before the first.
    int GetCommDeviceType() const { return m_commDeviceType; }
    /// Writes the result of the last cycle (nothing unless it was ok): kind 0 writes nothing.
    /// `manual` is true for the manual trigger's write on the GUI thread.
    virtual void Write(const InspectRunContext& context, bool manual);
    /// The device's trigger source for external triggering; nullptr when the device has none.
    virtual std::unique_ptr<TriggerSource> MakeTriggerSource();
    /// The on_startup hook this run uses in place of the project's; nullptr to keep it.
    virtual const QString* StartupScriptOverride() const { return nullptr; }
    /// Registers __DEVICE_HANDLE_ and the open device's host functions on `engine`; nothing for
    /// a kind without them. False when a registration failed.
    virtual bool RegisterScriptDevice(CInterpreter& /*engine*/) { return true; }

protected:
    int m_commDeviceType = -1;
};
