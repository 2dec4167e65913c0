// How the link label places its one-line text: the fitting prefix and its position.
#pragma once

#include <functional>

#include <QPoint>
#include <QSize>

/// Longest prefix that is tried and fits: n characters, then n/2, n/4, ... (never stepping back up);
/// 0 when not even one fits. widthOf(k) gives the painted width of the first k characters.
int FitTextLength(int length, int width, const std::function<int(int)>& widthOf);

/// Where a text of textSize goes in a box of boxSize: alignment bit 4 right, else 2 centred, else left;
/// 0x10 centred vertically, else 0x20 bottom, else top. Halvings truncate towards zero.
QPoint AlignTextPosition(int alignment, QSize boxSize, QSize textSize);
