// Posting log lines and messages to the main window from any thread.
#pragma once

#include "AppMessages.h"

#include <QString>

class QObject;

/// Registers the main window as the receiver of posted program messages (GUI thread);
/// nullptr unregisters it. The main frame calls this on creation and destruction.
void SetMainWindowReceiver(QObject* receiver);
/// The registered main window, or nullptr (thread: any).
QObject* MainWindowReceiver();

/// Posts a LogLine {level, text} to the main window (thread: any). Returns false when no main
/// window is registered; the line is then written to the debug log instead and freed.
bool PostLog(int level, const QString& text);

/// Posts any message to the main window (thread: any); false and the payload freed when none.
bool PostToMainWindow(int message, std::intptr_t wParam = 0, std::intptr_t lParam = 0,
                      std::unique_ptr<MessagePayload> payload = nullptr);
