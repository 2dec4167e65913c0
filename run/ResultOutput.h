// The communication device of a run as the run control opens it and writes each result to it.
#pragma once

struct InspectRunContext;

/// The device chosen by [IOMODULE] comm_device_type: 0 none, 1 digital IO, 2 Modbus RTU,
/// 3 motion platform, 4 custom serial protocol, 5 serial free slave, 6 TCP free slave.
/// This build drives no device: kind 0 opens and writes nothing, every other kind is refused.
/// Thread: GUI for open and close; Write on the thread that writes the result (trigger or GUI).
class ResultOutput {
public:
    virtual ~ResultOutput() = default;
    /// Reads comm_device_type and opens that device; false, with a log line, when it cannot.
    virtual bool OpenCommDevice();
    /// Closes whatever OpenCommDevice opened; idempotent.
    virtual void CloseCommDevice();
    /// The kind the last OpenCommDevice read; -1 before the first.
    int GetCommDeviceType() const { return m_commDeviceType; }
    /// Writes the result of the last cycle (nothing unless it was ok): kind 0 writes nothing.
    /// `manual` is true for the manual trigger's write on the GUI thread.
    virtual void Write(const InspectRunContext& context, bool manual);

protected:
    int m_commDeviceType = -1;
};
