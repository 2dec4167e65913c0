// The searches over template centres: with a search mask (zkMatchPatternE1) and in a window (single match).
#pragma once

#include "tremova.h"

#include <cstdint>

namespace tremova {

/// Coarse grid of centres where the search mask (null: everywhere) is non-zero, steps template size x
/// ratio (at least 2), then a step-halving descent from every grid cell better than the threshold.
/// Methods 1 and 2 (integer form), 3, 4, 5, -4, -5 (float form). Writes the best centre strictly better
/// than the threshold; returns 1, 0 when none, -1 when the template is larger than the image.
/// Images valid and of the method's type, masks null or of the right size. Throws std::bad_alloc.
int MatchMaskedInt(const ZkImageData& image, ZkImage searchMask, const ZkImageData& templ, ZkImage mask,
                   int method, float stepRatio, std::uint32_t threshold, MatchResult* result);
int MatchMaskedFloat(const ZkImageData& image, ZkImage searchMask, const ZkImageData& templ, ZkImage mask,
                     int method, float stepRatio, float threshold, MatchResult* result);

/// Grid of centres from (left, top) to (right, bottom), clamped to the centres that keep the template
/// inside the image, then (for a step above 1) the descent; double scores for every method code.
/// Returns 1 with the best centre, 0 when none, -1 when the template is larger than the image.
int SearchBestMatch(const ZkImageData& image, ZkImage searchMask, const ZkImageData& templ, ZkImage mask,
                    int method, long long left, long long top, long long right, long long bottom, int stepX,
                    int stepY, double threshold, MatchResult* result);

}  // namespace tremova
