// The prompt's placement rule.
#include "TriggerPromptPlacement.h"

#include <algorithm>

namespace {
int PlaceAxis(int stored, int area, int window)
{
    // Example: area 1920, window 400: stored 0 centres at 760, and stored 1800 is cut to 1520. A
    // window wider than the area goes to 0.
    int v = stored < 1 ? (area - window) / 2 : stored;
    return v > 0 ? std::max(0, std::min(v, area - window)) : 0;
}
}  // namespace

QPoint TriggerPromptPlacement(int storedX, int storedY, const QSize& workArea, const QSize& window)
{
    return {PlaceAxis(storedX, workArea.width(), window.width()), PlaceAxis(storedY, workArea.height(), window.height())};
}
