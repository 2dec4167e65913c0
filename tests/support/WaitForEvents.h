// Waiting in a GUI test: runs the event loop until a condition holds, with a timeout.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

/// Processes events until the condition holds or ten seconds pass; false on the timeout.
template <typename Condition>
bool WaitFor(Condition condition)
{
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
