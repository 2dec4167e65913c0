// Zoom factors and scroll-position steps of the child view.
#include "ZoomSteps.h"

#include <algorithm>

// Index 10 is 1.0, the step kZoomActualSizeIndex names; after 2.0 the last step jumps to 4.0.
const float ZoomStepTable[kZoomStepCount] = {
    0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
    1.1f,  1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f, 4.0f,
};

int NextScrollPosition(int code, int position, int minimum, int limit, int page, int trackPosition)
{
    int next = position;
    switch (code) {
    // Line and page moves do nothing at the ends and page moves stop at them, e.g. PageUp at 5
    // with minimum 0 and page 10 gives 0, not -5.
    case SC_LineUp:
        if (position > minimum)
            next = position - 1;
        break;
    case SC_LineDown:
        if (position < limit)
            next = position + 1;
        break;
    case SC_PageUp:
        if (position > minimum)
            next = std::max(minimum, position - page);
        break;
    case SC_PageDown:
        if (position < limit)
            next = std::min(limit, position + page);
        break;
    case SC_ThumbPosition:
    case SC_ThumbTrack:
        next = trackPosition;
        break;
    case SC_Top:
        next = minimum;
        break;
    case SC_Bottom:
        next = limit;
        break;
    default:
        break;
    }
    // The final clamp also bounds track positions; when limit is below minimum the range is
    // treated as the single value minimum.
    return std::clamp(next, minimum, std::max(minimum, limit));
}
