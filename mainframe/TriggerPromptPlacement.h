// Where the manual-trigger prompt opens: its last place, pulled inside the work area's size.
#pragma once

#include <QPoint>
#include <QSize>

/// Per axis: a stored value below 1 centres the prompt on the work area's size; a positive one is
/// cut so the prompt ends at that edge; a prompt larger than the area goes to 0. The area's own
/// origin is not added. Thread: any.
QPoint TriggerPromptPlacement(int storedX, int storedY, const QSize& workArea, const QSize& window);
