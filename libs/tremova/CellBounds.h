// Bounds of cells' scores that a search can try before any other.
#pragma once

#include "MatchScorer.h"

namespace tremova {

/// lo[k] <= score <= hi[k] of the cells at positions[k], k < n, in single precision. One thread.
class CellBounds {
public:
    virtual ~CellBounds() = default;
    virtual void Bound(const MatchScorer::Position* positions, int n, float* lo, float* hi) = 0;
};

}  // namespace tremova
