// The matrix search of zkMatchPattern: a coarse grid of top-left corners, re-scored around good cells.
#pragma once

#include "tremova.h"

#include <cstdint>

namespace tremova {

/// Methods 1 and 2. Steps are template size x ratio, at least 2. Returns the number of results
/// (top-left corners, raw scores), -1 when the template is larger than the image. The images must be
/// valid and of the method's type, the mask null or of the template's size. Throws std::bad_alloc.
/// scoredCells, when given, receives the number of cells that were scored (for benchmarks).
int MatchMatrixInt(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method, int searchMode,
                   float stepRatio, std::uint32_t candidate, std::uint32_t accept, MatchResult* results,
                   int capacity, std::int64_t* scoredCells = nullptr);

/// Methods 3, 4, 5, -4, -5. Steps at least 1; 0 when the template is larger than the image.
int MatchMatrixFloat(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method,
                     int searchMode, float stepRatio, float candidate, float accept, MatchResult* results,
                     int capacity, std::int64_t* scoredCells = nullptr);

}  // namespace tremova
