// A line for the output pane, posted from any thread with MsgLogLine.
#pragma once

#include "AppMessages.h"

#include <QString>

/// Levels: 0 information, -1 error, -2 device or service error or warning.
struct LogLine : MessagePayload {
    LogLine(int lineLevel, QString lineText) : level(lineLevel), text(std::move(lineText)) {}
    int level = 0;
    QString text;
};
