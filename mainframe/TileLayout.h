// Geometry of the sight-window arrangements that the main window re-applies on every resize.
#pragma once

#include <QRect>
#include <vector>

/// Arrangement of the sight windows: -1 none, 0 cascade, 1 one above another, 2 side by side.
enum class SightTiling { None = -1, Cascade = 0, Stacked = 1, SideBySide = 2 };

/// Rectangles of `count` windows tiled over an area, one above another or side by side; the last
/// window takes the pixels that do not divide evenly.
std::vector<QRect> TileRects(int count, QSize area, SightTiling type);

/// Rectangles of `count` cascaded windows: each steps one title bar (`step` pixels) right and down
/// from the one before, and all have the area's size less the offsets, never below half of it.
std::vector<QRect> CascadeRects(int count, QSize area, int step);
