// Rules of the method codes shared by the scorers, searches and exports.
#include "MatchMethods.h"

#include <cfloat>

namespace tremova {

bool IsKnownMethod(int method)
{
    return method != 0 && method >= -5 && method <= 5;
}

bool LowerIsBetter(int method)
{
    return method == 1 || method == 2 || method == 3 || method == -1 || method == -2 || method == -3;
}

int RequiredImageType(int method)
{
    return (method == 1 || method == -1) ? RIT_BIN : RIT_GRAY;
}

double WorstScore(int method, int w, int h)
{
    const double area = static_cast<double>(w) * static_cast<double>(h);
    // The area is taken in double, so sides whose product overflows int still scale. For a 32 x 32
    // template, method 2 gives 1024 x 255 = 261120.
    switch (method) {
    case 1:
    case -1:
        return area;
    case 2:
    case -2:
        return area * 255.0;
    case 3:
        return area * 65025.0;
    case 5:
    case -5:
        return FLT_MIN;  // not -1: a covariance below zero is still a score
    case -4:
        return -1.0;
    case -3:
        return FLT_MAX;
    // Method 4, and any code the cases above do not name, starts at 0.
    default:
        return 0.0;
    }
}

std::uint32_t WorstScoreInt(int method, int w, int h)
{
    const double worst = WorstScore(method, w, h);
    // Large worsts saturate rather than wrap. For method 3 with a 300 x 300 template, 90000 x
    // 65025 is about 5.85e9, which becomes 0xFFFFFFFF.
    return worst >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(worst);
}

std::int64_t TemplateArea(ZkImage mask, int w, int h)
{
    if (!mask) {
        return (w > 0 && h > 0) ? static_cast<std::int64_t>(w) * h : 0;
    }
    std::int64_t area = 0;
    // The mask is counted over its own width and height; w and h are ignored once a mask is given.
    for (int r = 0; r < mask->height; ++r) {
        const unsigned char* row = mask->imageData + static_cast<std::ptrdiff_t>(r) * mask->widthStep;
        for (int c = 0; c < mask->width; ++c) {
            area += row[c] != 0;
        }
    }
    return area;
}

int StepFromProduct(float product, int minStep)
{
    constexpr float kLargest = 1 << 30;  // beyond any image side, so one grid position per axis
    // The negated test also catches NaN, which fails every comparison, so NaN gives minStep too.
    if (!(product >= static_cast<float>(minStep))) {
        return minStep;
    }
    // The cap keeps the float-to-int conversion in range. For example, 7.9 with minStep 2 gives 7.
    return product >= kLargest ? (1 << 30) : static_cast<int>(product);
}

}  // namespace tremova
