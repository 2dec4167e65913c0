// The free slaves' server loop.
#include "FreeSlaveServer.h"

#include "AppLog.h"
#include "CScommFreeSlave.h"
#include "FreeSlaveReply.h"
#include "InspectRunContext.h"
#include "ProfileKeys.h"
#include "Settings.h"
#include "TextCodec.h"

#include <cstring>

using namespace ProfileKeys;
using TextCodec::GbkToUtf8;
using TextCodec::Utf8ToGbk;

namespace {
// Bounds each read to 100 ms, so the loop rechecks link.Running() at least that often even when no
// peer sends anything.
constexpr std::chrono::milliseconds kReadLimit(100);
constexpr std::chrono::milliseconds kWaitSlice(100);
}  // namespace

// Maps the profile value to a delimiter code, for example 1 to 13, 2 to 10, 7 to 7 and -5 to 0. A
// code of 0 makes Run read by time instead of by delimiter.
int FreeSlaveServer::DelimiterCode(int delimiter)
{
    switch (delimiter) {
    case 1: return 13;
    case 2: return 10;
    case 3: return kDelimiterCrLf;
    default: return delimiter > 0 ? delimiter : 0;
    }
}

void FreeSlaveServer::Reply(CScommFreeSlave& device, const InspectRunContext& context, const QString& templateText, int code,
                            unsigned generation)
{
    if (templateText.isEmpty()) return;
    const QString text = ExpandResponseTemplate(context.store, templateText, [](int level, const QString& line) { PostLog(level, line); });
    if (text.isEmpty()) return;
    std::string wire = Utf8ToGbk(text.toStdString());  // the wire carries GBK
    // A code of 0 or below appends no delimiter, so the reply goes out as the bare expanded text.
    if (code == kDelimiterCrLf) wire += "\r\n";
    else if (code > 0) wire += static_cast<char>(code);
    // only to the peer that asked: one that has gone, or was replaced, gets nothing
    if (!device.WriteReply(wire.data(), wire.size(), generation)) PostLog(-1, QStringLiteral("回复消息发送出错"));
}

void FreeSlaveServer::Run(TriggerLink& link)
{
    const QString request = ReadProfileText(kRequest);
    if (request.isEmpty()) PostLog(-2, QStringLiteral("请求消息为空"));
    const QString response = ReadProfileText(kResponse);
    if (response.isEmpty()) PostLog(-2, QStringLiteral("响应消息为空"));
    // The delimiter, request and response are read once, before the loop, so profile changes only
    // take effect in the next run.
    const int code = DelimiterCode(ReadProfileInt(kDelimiter));
    // The request is converted to GBK once, so each message is compared byte for byte with what
    // the wire carried.
    const std::string wanted = Utf8ToGbk(request.toStdString());
    ReceiveBuffer& buffer = m_device.Buffer();
    while (link.Running()) {
        // The buffer is zeroed and one byte longer than the read limit, so it always ends in a
        // NUL. The strlen below therefore stops at the first zero byte of a message.
        char received[kMaxMessage + 1] = {};
        unsigned peer = 0;  // whose bytes these are
        // A code below 1 reads whatever arrives within the time limit; otherwise the read ends at
        // the delimiter. Either way, peer receives the generation of the sender.
        const int n = code < 1 ? buffer.ReadTimed(received, kMaxMessage, kReadLimit, &peer)
                               : buffer.ReadDelimited(received, kMaxMessage, code, kReadLimit, &peer);
        if (n <= 0) {
            m_device.NothingToRead();  // between cycles: a peer that said all it had may go
            continue;
        }
        const std::string text(received, std::strlen(received));
        if (wanted.empty() || text != wanted) {  // an empty request never matches
            PostLog(-2, QStringLiteral("收到未定义消息:%1").arg(QString::fromStdString(GbkToUtf8(text))));
            continue;
        }
        link.Fire();
        bool done = false;
        // Waits in 100 ms slices so a stop can end the wait. If the run stops before the result is
        // done, Run returns without replying.
        while (link.Running() && !(done = link.WaitResultDone(kWaitSlice))) {}
        if (!done) return;
        // The peer generation recorded with the request goes along, so only the requester gets the
        // answer.
        Reply(m_device, link.Context(), response, code, peer);
        // Resets the ok flag once the reply is sent; the next cycle's InspectSights sets it again.
        link.Context().cycleOk = 0;
    }
}
