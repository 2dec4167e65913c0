// A receiver of the program's posted log lines, for tests that check what was logged.
#pragma once

#include "LogLine.h"

#include <QCoreApplication>
#include <QObject>

#include <vector>

/// Keeps every LogLine posted to it (level and text).
class LogRecorder : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (auto* m = dynamic_cast<CAppMessageEvent*>(e)) {
            if (auto* line = dynamic_cast<const LogLine*>(m->Payload()))
                lines.push_back(*line);
            return true;
        }
        return QObject::event(e);
    }
    /// Delivers what was posted so far.
    const std::vector<LogLine>& Lines()
    {
        QCoreApplication::sendPostedEvents(this);
        return lines;
    }
    int Count(int level)
    {
        int n = 0;
        for (const LogLine& line : Lines())
            n += line.level == level;
        return n;
    }
    std::vector<LogLine> lines;
};
