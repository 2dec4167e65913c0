// Shared fixtures of the sight tests: a Qt application, a message recorder and plain test elements.
#pragma once

#include "AppMessages.h"
#include "CCaliber.h"
#include "CIndicater.h"

#include <QCoreApplication>
#include <QObject>

#include <vector>

/// Records every program message it receives, posted or sent.
class MessageRecorder : public QObject {
public:
    struct Entry {
        int message;
        std::intptr_t wParam;
        std::intptr_t lParam;
    };
    bool event(QEvent* e) override
    {
        if (auto* m = dynamic_cast<CAppMessageEvent*>(e)) {
            entries.push_back({m->Message(), m->WParam(), m->LParam()});
            return true;
        }
        return QObject::event(e);
    }
    /// Delivers what was posted so far, then counts the entries of one message.
    int Count(int message)
    {
        QCoreApplication::sendPostedEvents(this);
        int n = 0;
        for (const Entry& e : entries)
            n += e.message == message;
        return n;
    }
    std::vector<Entry> entries;
};

/// A mark with nothing to draw but its rectangle.
class TestMark final : public CIndicater {
public:
    explicit TestMark(int kind = -4095) : CIndicater(kind) {}
    CUCObj* Clone(CDelegate* d) const override { return FinishClone(new TestMark(*this), d); }

private:
    TestMark(const TestMark&) = default;
};

/// A measuring element of any kind that counts its calculations.
class TestGauge final : public CCaliber {
public:
    explicit TestGauge(int kind = 2306) : CCaliber(kind) {}
    CUCObj* Clone(CDelegate* d) const override { return FinishClone(new TestGauge(*this), d); }

private:
    TestGauge(const TestGauge&) = default;
};

/// A rectangle at (x, y) of the given edge distances.
template <class T>
T* Placed(T* element, int x, int y, int w = 100, int h = 80)
{
    element->SetClientRect(x, y, w, h);
    return element;
}
