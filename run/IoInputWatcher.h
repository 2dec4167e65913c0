// The edge poller of the motion platform's IO card inputs.
#pragma once

class CLksCard;

/// Level 1 when every bit of the mask is set in the card's inputs. A failed read reports no edge
/// and forgets the level, so the next good read only records it. Thread: the trigger thread.
class IoInputWatcher {
public:
    /// 1 exactly when the configured edge was seen.
    int Poll();

    int inputMask = -1;
    CLksCard* card = nullptr;  ///< borrowed
    int fallingEdge = 0;
    int lastLevel = -1;
};

/// The mask of motion input `input` (clamped to 1..8).
int MotionInputMask(int input);
