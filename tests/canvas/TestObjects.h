// Small concrete canvas objects and a recording delegate for the canvas tests.
#pragma once

#include "CAreaCal.h"
#include "CCameraView.h"

#include <utility>
#include <vector>

/// A plain rectangle caliber.
class TestBox : public CAreaCal {
public:
    explicit TestBox(int kind = 1000) : CAreaCal(kind, ZPK_RECT) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new TestBox(*this), delegate); }

protected:
    TestBox(const TestBox&) = default;
};

/// Records every object event it receives.
class RecordingView : public CCameraView {
public:
    struct Event {
        CUCObj* object;
        int code;
    };
    int EventProc(CUCObj* object, int code, std::intptr_t, std::intptr_t lParam) override
    {
        if (code == 65 || code == 66) {  // the canvas's button events, recorded apart
            buttons.push_back({code, lParam});
            return buttonAnswer;
        }
        events.push_back({object, code});
        return 0;
    }
    std::vector<Event> events;
    std::vector<std::pair<int, std::intptr_t>> buttons;  ///< code and lParam of each 65 and 66
    int buttonAnswer = 0;                                ///< what EventProc answers to 65 and 66
};
