// The message-box host that shows real modal message boxes.
#pragma once

#include "MessageBoxSeam.h"

/// Shows a QMessageBox over the active window. Thread: GUI.
class WidgetMessageBoxHost : public MessageBoxHost {
public:
    explicit WidgetMessageBoxHost(QString defaultCaption) : m_defaultCaption(std::move(defaultCaption)) {}
    MsgAnswer Ask(const MessageRequest& request) override;

private:
    QString m_defaultCaption;
};
