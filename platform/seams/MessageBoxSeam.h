// Message boxes and questions behind one interface, so tests can answer them and see what was asked.
#pragma once

#include <QString>

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
    QString text;
    QString caption;  ///< empty: the host's default caption (the application title)
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::Information;
};

/// Shows one modal box and returns the user's answer. Thread: GUI.
class MessageBoxHost {
public:
    virtual ~MessageBoxHost() = default;
    virtual MsgAnswer Ask(const MessageRequest& request) = 0;
};

/// Installs the host every message box goes to (borrowed; nullptr removes it). Thread: GUI.
void SetMessageBoxHost(MessageBoxHost* host);
MessageBoxHost* CurrentMessageBoxHost();

/// The answer a box gets when no one can answer it: Ok for Ok, otherwise the refusing button
/// (Cancel, or No for Yes/No), so an unattended question never starts anything.
MsgAnswer DefaultAnswer(MsgButtons buttons);

/// Asks the installed host; without one the text goes to the debug log and DefaultAnswer is
/// returned. Thread: GUI.
MsgAnswer ShowMessage(const QString& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::Information,
                      const QString& caption = QString());
