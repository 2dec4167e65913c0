// The six exported C functions: argument checks, method mapping, threshold scaling, normalisation.
#include "tremova.h"

#include "CentreSearch.h"
#include "MatchMethods.h"
#include "MatchScorer.h"
#include "MatrixSearch.h"

#include <algorithm>
#include <cstdint>

using namespace tremova;

namespace {

// An image is usable only with a non-null header and pixel pointer, at least one row and column,
// and a row stride no smaller than the width.
bool ValidImage(ZkImage image)
{
    return image && image->imageData && image->width >= 1 && image->height >= 1 &&
           image->widthStep >= image->width;
}

// Masks are optional, but a given one must be readable over the whole image it belongs to.
bool FitsMask(ZkImage mask, const ZkImageData& owner)
{
    // A null mask passes; a given one must itself be valid and match the owner's width and height
    // exactly. Template masks are checked against the template, scene masks against the searched
    // image.
    return !mask || (ValidImage(mask) && mask->width == owner.width && mask->height == owner.height);
}

bool TypesFit(const ZkImageData& image, const ZkImageData& templ, int method)
{
    // Image and template must both carry the one type RequiredImageType gives for the method.
    const int type = RequiredImageType(method);
    return image.imageType == type && templ.imageType == type;
}

bool ValidPair(ZkImage image, ZkImage templ, ZkImage mask, int method)
{
    // IsKnownMethod runs before TypesFit, so RequiredImageType only ever sees a method that is
    // already known to be valid.
    return ValidImage(image) && ValidImage(templ) && IsKnownMethod(method) && TypesFit(*image, *templ, method) &&
           FitsMask(mask, *templ);
}

// Toward zero to 64 bits, of which the low 32 are the unsigned threshold; out of range gives 0.
std::uint32_t IntThreshold(double threshold, double scale)
{
    const double product = threshold * scale;
    // NaN fails both comparisons and lands here too. The bounds are ±2^63, the int64 range, so the
    // cast below stays defined.
    if (!(product >= -9223372036854775808.0 && product < 9223372036854775808.0)) {
        return 0;
    }
    // Keeps the low 32 bits of the truncated value: 0.1 x 1000 gives 100, and -1.0 gives
    // 0xFFFFFFFF.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(product));
}

double AreaAtLeastOne(ZkImage mask, int w, int h)
{
    // The area is clamped to 1, so a mask with no pixels still gives a divisor every normalisation
    // here can use.
    return static_cast<double>(std::max<std::int64_t>(TemplateArea(mask, w, h), 1));
}

int MatchPattern(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method, int searchMode,
                 float stepRatio, double candidate, double accept, MatchResult* results, int capacity)
{
    const int w = templ.width;
    const int h = templ.height;
    // Methods ±1 and ±2 use the integer matrix search, with both thresholds scaled by WorstScore.
    // A negative method only changes the output: raw scores are divided by the mask area, times
    // 255 for method 2.
    if (method == 1 || method == 2 || method == -1 || method == -2) {
        const int base = method < 0 ? -method : method;
        const double worst = WorstScore(base, w, h);  // the full w x h even with a mask
        const int n = MatchMatrixInt(image, templ, mask, base, searchMode, stepRatio, IntThreshold(candidate, worst),
                                     IntThreshold(accept, worst), results, capacity);
        if (method < 0) {
            const double divisor = AreaAtLeastOne(mask, w, h) * (base == 2 ? 255.0 : 1.0);
            for (int i = 0; i < n; ++i) {
                results[i].score /= divisor;
            }
        }
        return n;
    }
    if (method == 3 || method == -3) {
        // For ±3, thresholds are scaled by area x 65025 (255 squared) and passed as floats. Only
        // -3 divides the returned scores back by the same factor.
        const double m = AreaAtLeastOne(mask, w, h) * 65025.0;
        const int n = MatchMatrixFloat(image, templ, mask, 3, searchMode, stepRatio, static_cast<float>(candidate * m),
                                       static_cast<float>(accept * m), results, capacity);
        if (method == -3) {
            for (int i = 0; i < n; ++i) {
                results[i].score /= m;
            }
        }
        return n;
    }
    // Any other known method gets its thresholds unscaled.
    return MatchMatrixFloat(image, templ, mask, method, searchMode, stepRatio, static_cast<float>(candidate),
                            static_cast<float>(accept), results, capacity);
}

int MatchPatternMasked(const ZkImageData& image, ZkImage searchMask, const ZkImageData& templ, ZkImage mask,
                       int method, float stepRatio, double threshold, MatchResult* result)
{
    const int w = templ.width;
    const int h = templ.height;
    // For 1 and 2, the threshold is scaled by WorstScore, and the score comes back raw.
    if (method == 1 || method == 2) {
        return MatchMaskedInt(image, searchMask, templ, mask, method, stepRatio,
                              IntThreshold(threshold, WorstScore(method, w, h)), result);
    }
    if (method == -1 || method == -2) {
        // For -1 and -2, the threshold is scaled by the positive method's worst score g. The raw
        // score becomes 1 - score / g, so higher is better: with g = 100 and a raw score of 20,
        // the result is 0.8.
        const double g = zkCalcMinScore(w, h, mask, -method);
        const int n = MatchMaskedInt(image, searchMask, templ, mask, -method, stepRatio, IntThreshold(threshold, g),
                                     result);
        if (n == 1) {
            result->score = 1.0 - result->score / g;
        }
        return n;
    }
    if (method == 3 || method == -3) {
        // Both ±3 scale the threshold by area x 65025, but only -3 turns the score into 1 - score
        // / g.
        const double g = zkCalcMinScore(w, h, mask, 3);
        const int n = MatchMaskedFloat(image, searchMask, templ, mask, 3, stepRatio, static_cast<float>(threshold * g),
                                       result);
        if (n == 1 && method == -3) {
            result->score = 1.0 - result->score / g;
        }
        return n;
    }
    return MatchMaskedFloat(image, searchMask, templ, mask, method, stepRatio, static_cast<float>(threshold), result);
}

double ScoreSingle(const ZkImageData& image, int x, int y, const ZkImageData& templ, ZkImage mask, int method)
{
    const int w = templ.width;
    const int h = templ.height;
    // (x, y) is the window's centre: with w = 5 and x = 10, the left edge is 8. The long long
    // arithmetic keeps the subtraction and the comparisons from overflowing int.
    const long long left = static_cast<long long>(x) - w / 2;
    const long long top = static_cast<long long>(y) - h / 2;
    if (left < 0 || top < 0 || left > image.width - w || top > image.height - h) {
        // A normalised lower-better score is at most 1 inside the image; 0 would read as a perfect match.
        if (method == -1 || method == -2 || method == -3) {
            return 1.0;
        }
        // Out-of-image windows for methods 1, 2 and 3 get their worst score; any other method gets
        // 0 from zkCalcMinScore's default case.
        return zkCalcMinScore(w, h, mask, method);
    }
    const int base = method == -3 ? 3 : method;
    const MatchScorer scorer(image, templ, mask, base);
    const double score = scorer.ScoreDouble(static_cast<int>(left), static_cast<int>(top));
    switch (method) {
    case -1:
        // The -1, -2 and -3 scores are divided by area, area x 255 and area x 65025, as
        // MatchPattern does.
        return score / AreaAtLeastOne(mask, w, h);
    case -2:
        return score / (AreaAtLeastOne(mask, w, h) * 255.0);
    case -3:
        return score / (AreaAtLeastOne(mask, w, h) * 65025.0);
    default:
        return score;
    }
}

// The window search behind both single-match exports; (spanX, spanY) sets the steps.
double MatchWindow(ZkImage image, ZkImage searchMask, ZkImage templ, ZkImage mask, int method, long long left,
                   long long top, long long right, long long bottom, long long spanX, long long spanY,
                   float stepRatio, float threshold, int* x, int* y)
{
    if (!ValidPair(image, templ, mask, method) || !FitsMask(searchMask, *image)) {
        return 0.0;
    }
    // A negative normalised method is searched as its positive base.
    const int mapped = (method == -1 || method == -2 || method == -3) ? -method : method;
    // Each step is computed from its span times stepRatio, through StepFromProduct.
    const int stepX = StepFromProduct(static_cast<float>(spanX) * stepRatio, 1);
    const int stepY = StepFromProduct(static_cast<float>(spanY) * stepRatio, 1);
    // g is positive only for methods 1, 2 and 3; for other methods, both the threshold and the
    // returned score stay raw.
    const double g = zkCalcMinScore(templ->width, templ->height, mask, mapped);
    if (g > 0.0) {
        threshold = static_cast<float>(static_cast<double>(threshold) * g);
    }
    MatchResult found{};
    if (SearchBestMatch(*image, searchMask, *templ, mask, mapped, left, top, right, bottom, stepX, stepY, threshold,
                        &found) <= 0) {
        return 0.0;
    }
    *x = static_cast<int>(found.x);
    *y = static_cast<int>(found.y);
    // Whatever the method's sign, 1, 2 and 3 all return 1 - score / g, a higher-better value.
    return g > 0.0 ? 1.0 - found.score / g : found.score;
}

}  // namespace

extern "C" {

int zkMatchPattern(ZkImage pSrcImg, ZkImage pTemplateImg, ZkImage pMsk, int method, int searchMode,
                   float stepRatio, double candidateThreshold, double acceptThreshold,
                   MatchResult* pResultArray, int capacity)
{
    // Invalid arguments or no room for results give 0, and nothing is written to the array.
    if (!pResultArray || capacity <= 0 || !ValidPair(pSrcImg, pTemplateImg, pMsk, method)) {
        return 0;
    }
    try {
        return MatchPattern(*pSrcImg, *pTemplateImg, pMsk, method, searchMode, stepRatio, candidateThreshold,
                            acceptThreshold, pResultArray, capacity);
    } catch (...) {  // no exception may reach a C caller; out of memory reads as no result
        return 0;
    }
}

int zkMatchPatternE1(ZkImage pSrcImg, ZkImage pMskScene, ZkImage pTemplateImg, ZkImage pMsk, int method,
                     int /*unused1*/, float stepRatio, double threshold, double /*unused2*/,
                     MatchResult* pResultArray, int capacity)
{
    // The two unnamed parameters are ignored. At most one result is returned, and the scene mask
    // must match the source image's size.
    if (!pResultArray || capacity <= 0 || !ValidPair(pSrcImg, pTemplateImg, pMsk, method) ||
        !FitsMask(pMskScene, *pSrcImg)) {
        return 0;
    }
    try {
        MatchResult found{};
        const int n = MatchPatternMasked(*pSrcImg, pMskScene, *pTemplateImg, pMsk, method, stepRatio, threshold,
                                         &found);
        // The caller's array is written only when a match is found.
        if (n == 1) {
            pResultArray[0] = found;
        }
        return n;
    } catch (...) {
        return 0;
    }
}

double zkMatchSingle(ZkImage pSrcImg, int x, int y, ZkImage pTemplateImg, ZkImage pMsk, int method)
{
    // Invalid arguments return 0.0, the same value that the catch below returns.
    if (!ValidPair(pSrcImg, pTemplateImg, pMsk, method)) {
        return 0.0;
    }
    try {
        return ScoreSingle(*pSrcImg, x, y, *pTemplateImg, pMsk, method);
    } catch (...) {
        return 0.0;
    }
}

double zkMatchSingleE1(ZkImage pSrcImg, ZkImage pMskScene, ZkImage pTemplateImg, ZkImage pMsk, int method,
                       int* x, int* y, int rangeWidth, int rangeHeight, float stepRatio, float threshold)
{
    // x and y are read as the search centre and overwritten only when a match is found.
    if (!x || !y) {
        return 0.0;
    }
    const long long cx = *x;
    const long long cy = *y;
    try {
        // With *x = 100 and rangeWidth = 21, columns 90 to 110 are searched, and 21 is the span
        // used for the step.
        return MatchWindow(pSrcImg, pMskScene, pTemplateImg, pMsk, method, cx - rangeWidth / 2, cy - rangeHeight / 2,
                           cx + rangeWidth / 2, cy + rangeHeight / 2, rangeWidth, rangeHeight, stepRatio, threshold,
                           x, y);
    } catch (...) {
        return 0.0;
    }
}

double zkMatchSingleE2(ZkImage pSrcImg, ZkImage pMskScene, ZkImage pTemplateImg, ZkImage pMsk, int method,
                       int left, int top, int right, int bottom, float stepRatio, float threshold, int* x, int* y)
{
    if (!x || !y) {
        return 0.0;
    }
    try {
        // The bounds are inclusive: with left = 10 and right = 29, the span is 20. The span is
        // computed in long long so it cannot overflow int.
        return MatchWindow(pSrcImg, pMskScene, pTemplateImg, pMsk, method, left, top, right, bottom,
                           static_cast<long long>(right) - left + 1, static_cast<long long>(bottom) - top + 1,
                           stepRatio, threshold, x, y);
    } catch (...) {
        return 0.0;
    }
}

double zkCalcMinScore(int width, int height, ZkImage pMsk, int method)
{
    // A null mask is allowed, but a malformed one gives 0.0.
    if (pMsk && !ValidImage(pMsk)) {
        return 0.0;
    }
    const double area = AreaAtLeastOne(pMsk, width, height);
    // Methods -1 and -2 fall to the default case and give 0, which is why the callers above pass
    // the positive method instead. With an area of 64, method 2 gives 16320.
    switch (method) {
    case 1:
        return area;
    case 2:
        return area * 255.0;
    case 3:
    case -3:  // the divisor every normalisation of -3 uses
        return area * 65025.0;
    default:
        return 0.0;
    }
}

}  // extern "C"
