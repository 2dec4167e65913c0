// Rules of the method codes: direction, image type, worst score, template area and comparisons.
#pragma once

#include "tremova.h"

#include <cstdint>

namespace tremova {

/// True for the codes 1 .. 5 and -1 .. -5.
bool IsKnownMethod(int method);
/// Lower scores are better for 1, 2, 3 and their negatives; higher for 4, 5, -4, -5.
bool LowerIsBetter(int method);
/// The image type both images need: RIT_BIN for +-1, RIT_GRAY for the others.
int RequiredImageType(int method);
/// The score a matrix cell starts with and thresholds scale by (w x h computed in double).
double WorstScore(int method, int w, int h);
/// The worst score as an integer matrix cell (methods 1 and 2), saturated at the largest value.
std::uint32_t WorstScoreInt(int method, int w, int h);
/// Non-zero bytes of the mask over its own width and height, or w x h without one (0 if negative).
std::int64_t TemplateArea(ZkImage mask, int w, int h);

/// A threshold test and a strict comparison in one method's direction.
class Direction {
public:
    explicit Direction(int method) : m_lower(LowerIsBetter(method)) {}
    template <typename T> bool Passes(T value, T threshold) const
    {
        return m_lower ? value <= threshold : value >= threshold;
    }
    template <typename T> bool Better(T value, T than) const { return m_lower ? value < than : value > than; }

private:
    bool m_lower;
};

/// Integer part of a step product, at least minStep; NaN or huge products stay in int range.
int StepFromProduct(float product, int minStep);

}  // namespace tremova
