// Where the copies of an array copy go: the moves that place each copy of a source rectangle.
#pragma once

#include "ZkTypes.h"

#include <vector>

/// Array kinds: 0 grid, 1 row, 2 column, 3 circle.
enum class ArrangeMode : int { Grid = 0, Row = 1, Column = 2, Circle = 3 };

/// A count as the layout uses it: cut to at most 128, then raised to at least 2. Pure.
int ArrangeCount(int typed);

/// The relative move of each copy, in layout order, for a source whose current rectangle is
/// `source` and the base point `base` (canvas pixels). Grid: `horizontal` columns by `vertical` rows
/// of centres filling the rectangle between the source's centre and the base point (steps
/// truncated); row and column keep the other coordinate; circle: `horizontal` copies evenly on
/// the circle about the base point through the source's centre, the first on the source (double
/// positions round to the nearest pixel). Any other mode: none. Pure.
std::vector<__zk_point_> ArrangeMoves(const __zk_rect& source, __zk_point_ base, int mode, int horizontal, int vertical);
