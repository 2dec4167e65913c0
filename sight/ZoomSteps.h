// The child view's zoom steps and scroll-bar arithmetic, kept pure so they can be tested without a window.
#pragma once

/// 22 zoom factors: 0.05, then 0.1 .. 2.0 in steps of 0.1, then 4.0.
constexpr int kZoomStepCount = 22;
constexpr int kZoomActualSizeIndex = 10;
extern const float ZoomStepTable[kZoomStepCount];

/// Scroll actions with the codes of the window system's scroll messages.
enum ScrollCode : int {
    SC_LineUp = 0,
    SC_LineDown = 1,
    SC_PageUp = 2,
    SC_PageDown = 3,
    SC_ThumbPosition = 4,
    SC_ThumbTrack = 5,
    SC_Top = 6,
    SC_Bottom = 7,
};

/// The new bar position for a scroll action; never leaves [minimum, limit]. Unknown codes keep it.
int NextScrollPosition(int code, int position, int minimum, int limit, int page, int trackPosition);

/// Page size of a scroll bar whose range is 0..range.
inline int ScrollPageFor(int range) { return range / 12; }

/// Wheel deltas come in eighths of a degree; one notch of a mouse wheel is 120 of them.
constexpr int kWheelNotch = 120;
/// Pixels one text line of the wheel scrolls the canvas.
constexpr int kWheelLinePixels = 20;

/// The pixels a wheel turn of `angleDelta` (eighths of a degree) scrolls when one notch scrolls
/// `linesPerNotch` lines; positive for a turn away from the user (towards the top or left).
inline int WheelScrollPixels(int angleDelta, int linesPerNotch)
{
    return angleDelta * linesPerNotch * kWheelLinePixels / kWheelNotch;
}
