// The trigger source of the free slaves: one cycle for each exact request, then the reply.
#pragma once

#include "TriggerSource.h"

#include <QString>

class CScommFreeSlave;

/// Reads [SLAVECOMM] request, response and delimiter when the run starts. Each message equal to
/// the request (byte for byte, GBK) fires one cycle; after the result-done handshake the reply
/// template is expanded with the store's values and sent, with the delimiter. Other messages are
/// logged at level -2 and skipped. Thread: the trigger thread.
class FreeSlaveServer : public TriggerSource {
public:
    explicit FreeSlaveServer(CScommFreeSlave& device) : m_device(device) {}
    void Run(TriggerLink& link) override;

    /// [SLAVECOMM] delimiter to a delimiter code: 1 CR, 2 LF, 3 CR LF (218), 0 or below none,
    /// other values the byte itself.
    static int DelimiterCode(int delimiter);
    /// Expands `templateText` and sends it with the delimiter to the peer of buffer generation
    /// `generation` (the one whose request it answers); logs "回复消息发送出错" when the send fails
    /// or that peer has gone. Nothing is sent for an empty template or an empty expansion.
    static void Reply(CScommFreeSlave& device, const InspectRunContext& context, const QString& templateText, int code,
                      unsigned generation);

private:
    CScommFreeSlave& m_device;
};
