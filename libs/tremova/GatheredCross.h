// The cross-correlation's single-precision walks of windows anywhere in the image, sixteen lanes a vector.
#pragma once

#include "RowKernels.h"
#include "VectorLevel.h"

#include <cstddef>
#include <cstdint>

namespace tremova {

/// Method -4 for scattered windows: each lane of a 16-float vector walks one window's products t i and
/// squares i^2 in pixel order, sixteen pixels of the sixteen windows' runs loaded and transposed at a time.
/// Every lane adds exactly as a walk over its window alone would (a product of 8-bit values is exact in
/// single precision, so a fused multiply-add rounds as a multiply then an add). Sixteen windows cost about
/// two row kernel passes of sixteen neighbours, a third of what the portable eight-lane walk takes for
/// them (128 x 128 templates; gathers of four bytes a lane took twice as long). Up to eight windows walk in
/// 256-bit lanes, whose additions wait half as long. Any thread.
class GatheredCross {
public:
    static constexpr int kWindows = 16;
    /// Windows one call of Sums takes: two groups of kWindows walk side by side.
    static constexpr int kMostWindows = 2 * kWindows;

    /// True at the AVX-512 level for images whose window offsets fit 32 bits.
    static bool Usable(VectorLevel level, std::ptrdiff_t imageBytes);

    /// products[k] and squares[k], the walks' float sums, of the windows at image + offsets[k] for
    /// k < count <= kMostWindows; templ holds the template's pixels that take part as floats, in walk order.
    /// Only where Usable().
    /// With templBytes, the template's pixels as bytes in the same order, the walks start past the pixels
    /// whose partial sums the dot products give exactly (below 2^24 every float addition is exact).
    static void Sums(const unsigned char* image, const std::int32_t* offsets, int count, const TemplateRun* runs,
                     int runCount, const float* templ, float* products, float* squares,
                     const std::uint8_t* templBytes = nullptr);
    /// Sums through the bfloat16 dot products, two pixels an instruction, with runs and template pairs as
    /// PairRows holds them (a run's templateStart counts pairs). Only where PairRows::Usable() too.
    static void PairSums(const unsigned char* image, const std::int32_t* offsets, int count, const TemplateRun* runs,
                         int runCount, const std::uint32_t* templPairs, float* products, float* squares);
};

}  // namespace tremova
