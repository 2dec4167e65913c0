// The installed message-box host and the fallback when none is installed.
#include "MessageBoxSeam.h"

#include <QDebug>

namespace {
// Borrowed pointer. Whoever installs a host must remove it before the host is destroyed.
MessageBoxHost* g_host = nullptr;  // GUI thread only
}

void SetMessageBoxHost(MessageBoxHost* host) { g_host = host; }

MessageBoxHost* CurrentMessageBoxHost() { return g_host; }

MsgAnswer DefaultAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return MsgAnswer::Ok;
    case MsgButtons::YesNo: return MsgAnswer::No;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel: return MsgAnswer::Cancel;
    }
    // Reached only when buttons holds a value outside the four enumerators.
    return MsgAnswer::Cancel;
}

MsgAnswer ShowMessage(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& caption)
{
    // An empty caption is passed on as is, and the host picks its default.
    if (g_host)
        return g_host->Ask(MessageRequest{text, caption, buttons, icon});
    qWarning().noquote() << "message box (no host):" << text;
    return DefaultAnswer(buttons);
}
