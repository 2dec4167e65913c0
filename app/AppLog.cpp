// The main window as the one receiver of posted program messages, guarded for use from any thread.
#include "AppLog.h"
#include "LogLine.h"

#include <QDebug>
#include <QObject>
#include <QPointer>

#include <mutex>

namespace {
std::mutex g_receiverMutex;       // guards g_receiver
QPointer<QObject> g_receiver;
}  // namespace

void SetMainWindowReceiver(QObject* receiver)
{
    std::lock_guard<std::mutex> lock(g_receiverMutex);
    g_receiver = receiver;
}

QObject* MainWindowReceiver()
{
    std::lock_guard<std::mutex> lock(g_receiverMutex);
    return g_receiver.data();
}

bool PostToMainWindow(int message, std::intptr_t wParam, std::intptr_t lParam,
                      std::unique_ptr<MessagePayload> payload)
{
    // postEvent is thread-safe; holding the lock keeps the receiver alive against its
    // unregistering on the GUI thread, which takes the same lock before it is destroyed
    std::lock_guard<std::mutex> lock(g_receiverMutex);
    return PostAppMessage(g_receiver.data(), message, wParam, lParam, std::move(payload));
}

bool PostLog(int level, const QString& text)
{
    if (PostToMainWindow(MsgLogLine, 0, 0, std::make_unique<LogLine>(level, text)))
        return true;
    qInfo().noquote() << "log" << level << text;
    return false;
}
