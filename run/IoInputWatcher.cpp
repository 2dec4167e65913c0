// Edge polling of the IO card.
#include "IoInputWatcher.h"

#include "CLksCard.h"

#include <algorithm>

int IoInputWatcher::Poll()
{
    int word = 0;
    if (!card) return 0;
    if (!card->ReadInput(word)) {
        lastLevel = -1;
        return 0;
    }
    // The level is 1 only when every mask bit is set, so a mask of -1 requires all input bits.
    const int level = (word & inputMask) == inputMask ? 1 : 0;
    if (level == lastLevel) return 0;
    const bool first = lastLevel == -1;
    lastLevel = level;
    // With fallingEdge 0, a change from 0 to 1 returns 1 and a change from 1 to 0 returns 0. The
    // first read after an unknown level returns 0.
    return !first && ((level == 1 && fallingEdge == 0) || (level == 0 && fallingEdge == 1));
}

// For example, input 3 gives 4, input 0 gives 1 and input 12 gives 128.
int MotionInputMask(int input) { return 1 << (std::clamp(input, 1, 8) - 1); }
