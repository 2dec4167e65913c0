// Today's one-window scorer, kept as it stands so the benchmark's baseline does not move when the
// library's own scorer gets faster: one window at a time, single-precision sums in pixel order.
#include "BaselineScorer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tremova_bench {

namespace {

constexpr std::uint64_t kExactFloatLimit = 1u << 24;  // every integer below it is a float
// Terms go up to 255 * 255 = 65025, and 65536 * 65025 = 4,261,478,400, just under 2^32 =
// 4,294,967,296.
constexpr int kExactRunLimit = 65536;                  // terms up to 65025: run sums below it fit 32 bits

// Adds integer terms one by one to a float sum, each addition rounded. While the total stays below
// 2^24 every partial sum is exact, so an integer sum gives the same float and may be vectorised.
template <typename Term>
float AddIntegerTerms(float sum, const std::uint8_t* templ, const unsigned char* window, int n, Term term)
{
    // The shortcut needs the running sum still exact and a run short enough for a 32-bit total; if
    // either fails, the terms go straight to the rounded loop.
    if (sum < static_cast<float>(kExactFloatLimit) && n <= kExactRunLimit) {
        std::uint32_t exact = 0;
        for (int k = 0; k < n; ++k) {
            exact += term(templ[k], window[k]);
        }
        // Terms are never negative, so every partial sum lies between sum and sum + exact, and if
        // that end is below 2^24 no step of the float loop would have rounded. Example: a 64-pixel
        // run of SqDiff terms adds at most 64 * 65025 = 4,161,600.
        if (static_cast<std::uint64_t>(sum) + exact < kExactFloatLimit) {
            return sum + static_cast<float>(exact);
        }
    }
    // Past the limit the integer total is dropped and the terms are added again one by one, so the
    // result keeps the pixel-order rounding.
    for (int k = 0; k < n; ++k) {
        sum += static_cast<float>(term(templ[k], window[k]));
    }
    return sum;
}

inline std::uint32_t AbsDiff(std::uint8_t t, unsigned char i)
{
    return static_cast<std::uint32_t>(std::abs(static_cast<int>(t) - static_cast<int>(i)));
}

// Pixel terms as function objects, so that every use inlines. The float forms take exact floats of the
// pixels; their products and differences stay below 2^24 and so are exact too.
struct SqDiff {
    std::uint32_t operator()(std::uint8_t t, unsigned char i) const
    {
        const std::uint32_t d = AbsDiff(t, i);
        return d * d;
    }
};
struct Product {
    std::uint32_t operator()(std::uint8_t t, unsigned char i) const { return static_cast<std::uint32_t>(t) * i; }
};
struct ImageSq {
    // Ignores the template byte; it takes the same two arguments only so that it can go through
    // AddIntegerTerms like the other terms.
    std::uint32_t operator()(std::uint8_t, unsigned char i) const { return static_cast<std::uint32_t>(i) * i; }
};
// Exact byte sum; under SSE2 it takes 16 bytes per step while 16 remain, and one byte at a time
// otherwise.
inline std::uint32_t SumBytes(const unsigned char* p, int n)
{
    std::uint32_t sum = 0;
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    for (; k + 16 <= n; k += 16) {
        // _mm_sad_epu8 against zero adds each group of 8 bytes into its own 64-bit half, at most 8
        // * 255 = 2040 per step.
        acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)), zero));
    }
    // Adds the low 32 bits of the two halves; the tail loop then adds the bytes past the last
    // multiple of 16.
    sum = static_cast<std::uint32_t>(_mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_srli_si128(acc, 8)));
#endif
    for (; k < n; ++k) {
        sum += p[k];
    }
    return sum;
}

}  // namespace

// Flattens the template's unmasked pixels into m_templ and records each horizontal run of them, so
// the scorers walk runs with no mask test per pixel. Without a mask each template row is one run.
BaselineScorer::BaselineScorer(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method)
    : m_image(image.imageData), m_imageStride(image.widthStep), m_method(method)
{
    for (int r = 0; r < templ.height; ++r) {
        const unsigned char* trow = templ.imageData + static_cast<std::ptrdiff_t>(r) * templ.widthStep;
        const unsigned char* mrow =
            mask ? mask->imageData + static_cast<std::ptrdiff_t>(r) * mask->widthStep : nullptr;
        int c = 0;
        while (c < templ.width) {
            if (mrow && !mrow[c]) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < templ.width && (!mrow || mrow[c])) {
                m_templ.push_back(trow[c]);
                ++c;
            }
            // imageOffset counts from the window's top-left with the image's stride, not the
            // template's; templateStart is where the run begins in m_templ. Example: mask row 0 1
            // 1 0 1 in row r gives runs (r * stride + 1, length 2) and (r * stride + 4, length 1).
            m_runs.push_back({static_cast<std::ptrdiff_t>(r) * m_imageStride + start,
                              static_cast<int>(m_templ.size()) - (c - start), c - start});
        }
    }
    m_count = static_cast<int>(m_templ.size());

    const std::uint8_t* t = m_templ.data();
    // Only methods 5, -5, -4 and -3 need sums of the template; the others read m_templ as it is.
    if (method == 5 || method == -5) {
        float sum = 0.0f;
        for (int k = 0; k < m_count; ++k) {
            sum += static_cast<float>(t[k]);
        }
        // An empty template gets a mean of 0 instead of a division by zero.
        const float mean = m_count > 0 ? sum / static_cast<float>(m_count) : 0.0f;
        m_centred.resize(m_templ.size());
        for (int k = 0; k < m_count; ++k) {
            m_centred[k] = static_cast<float>(t[k]) - mean;
            m_sumCentredSq += m_centred[k] * m_centred[k];
        }
    } else if (method == -4) {
        // Summed over the whole template as one sequence, not per run, so past 65536 pixels it
        // takes the rounded float loop.
        m_sumTemplSqFloat = AddIntegerTerms(0.0f, t, t, m_count, Product{});
    } else if (method == -3) {
        std::uint64_t sum = 0;  // integer sums below 2^53 are exact in double
        for (int k = 0; k < m_count; ++k) {
            sum += Product{}(t[k], t[k]);
        }
        m_sumTemplSqDouble = static_cast<double>(sum);
    }
}

// Precondition: the template's extent from (x, y) lies inside the image; nothing here checks it.
const unsigned char* BaselineScorer::Window(int x, int y) const
{
    return m_image + static_cast<std::ptrdiff_t>(y) * m_imageStride + x;
}

std::uint32_t BaselineScorer::ScoreInt(int x, int y) const
{
    const unsigned char* window = Window(x, y);
    // Methods 1 and -1 use XOR; any other value of m_method takes the absolute-difference sum.
    return (m_method == 1 || m_method == -1) ? Xor(window) : Sad(window);
}

float BaselineScorer::ScoreFloat(int x, int y) const
{
    const unsigned char* window = Window(x, y);
    switch (m_method) {
    case 1:
    case -1:
        return static_cast<float>(Xor(window));
    case 2:
    case -2:
        return static_cast<float>(Sad(window));
    case 3:
        return Ssd(window);
    case -3:
        return SsdNormalised(window);
    case 4:
        return Cross(window);
    case -4:
        return CrossNormalised(window);
    case 5:
        return Covariance(window);
    case -5:
        return Correlation(window);
    // Unknown methods score 0.
    default:
        return 0.0f;
    }
}

double BaselineScorer::ScoreDouble(int x, int y) const
{
    const int m = m_method;
    // Integer methods reach double straight from their exact integer sums; the rest only widen the
    // float score, so they equal ScoreFloat.
    if (m == 1 || m == -1 || m == 2 || m == -2) {
        return static_cast<double>(ScoreInt(x, y));
    }
    return static_cast<double>(ScoreFloat(x, y));
}

std::uint32_t BaselineScorer::Xor(const unsigned char* window) const
{
    std::uint32_t sum = 0;
    for (const Run& run : m_runs) {
        const std::uint8_t* t = m_templ.data() + run.templateStart;
        const unsigned char* p = window + run.imageOffset;
        for (int k = 0; k < run.length; ++k) {
            // Bitwise XOR of the bytes, not a difference: 0x0F against 0xF0 adds 255.
            sum += static_cast<std::uint32_t>(t[k] ^ p[k]);
        }
    }
    return sum;
}

std::uint32_t BaselineScorer::Sad(const unsigned char* window) const
{
    std::uint32_t sum = 0;
    for (const Run& run : m_runs) {
        const std::uint8_t* t = m_templ.data() + run.templateStart;
        const unsigned char* p = window + run.imageOffset;
        for (int k = 0; k < run.length; ++k) {
            sum += AbsDiff(t[k], p[k]);
        }
    }
    return sum;
}

float BaselineScorer::Ssd(const unsigned char* window) const
{
    float sum = 0.0f;
    for (const Run& run : m_runs) {
        sum = AddIntegerTerms(sum, m_templ.data() + run.templateStart, window + run.imageOffset, run.length,
                              SqDiff{});
    }
    return sum;
}

float BaselineScorer::SsdNormalised(const unsigned char* window) const
{
    std::uint64_t sumSqDiff = 0;  // the double sums of integers are exact, so integers give the same
    std::uint64_t sumImageSq = 0;
    constexpr int kPiece = 65536;  // pieces whose sums of terms up to 65025 fit 32 bits
    for (const Run& run : m_runs) {
        for (int start = 0; start < run.length; start += kPiece) {
            // n is the piece length; a run of 100,000 pixels splits into 65536 and 34464.
            const int n = run.length - start < kPiece ? run.length - start : kPiece;
            const std::uint8_t* t = m_templ.data() + run.templateStart + start;
            const unsigned char* p = window + run.imageOffset + start;
            std::uint32_t sqDiff = 0;
            std::uint32_t imageSq = 0;
            for (int k = 0; k < n; ++k) {
                sqDiff += SqDiff{}(t[k], p[k]);
                // ImageSq ignores the template byte, so this sums the window's squares over the
                // unmasked pixels only.
                imageSq += ImageSq{}(t[k], p[k]);
            }
            sumSqDiff += sqDiff;
            sumImageSq += imageSq;
        }
    }
    // Both sums are exact, so the product and the root are the only roundings; the float constant
    // 1e-9f is widened to double for the compare.
    const double root = std::sqrt(static_cast<double>(sumImageSq) * m_sumTemplSqDouble);
    if (root <= static_cast<double>(1e-9f)) {
        // A window or template whose squares sum to zero scores -1 instead of dividing by zero.
        return -1.0f;
    }
    return static_cast<float>(static_cast<double>(sumSqDiff) / root);
}

float BaselineScorer::Cross(const unsigned char* window) const
{
    float sum = 0.0f;
    for (const Run& run : m_runs) {
        sum = AddIntegerTerms(sum, m_templ.data() + run.templateStart, window + run.imageOffset, run.length,
                              Product{});
    }
    return sum;
}

float BaselineScorer::CrossNormalised(const unsigned char* window) const
{
    float sumImageSq = 0.0f;
    float sumProduct = 0.0f;
    for (const Run& run : m_runs) {
        const std::uint8_t* t = m_templ.data() + run.templateStart;
        const unsigned char* p = window + run.imageOffset;
        // Each sum goes through AddIntegerTerms on its own, so each keeps its own exact or rounded
        // path.
        sumImageSq = AddIntegerTerms(sumImageSq, t, p, run.length, ImageSq{});
        sumProduct = AddIntegerTerms(sumProduct, t, p, run.length, Product{});
    }
    // Product and root are taken in float and widened to double only for the compare with 1e-11;
    // no energy again scores -1.
    const float root = std::sqrt(sumImageSq * m_sumTemplSqFloat);
    if (static_cast<double>(root) <= 1e-11) {
        return -1.0f;
    }
    return sumProduct / root;
}

// The mean's sum as AddIntegerTerms forms it, with the exact integer part summed 16 bytes at a time.
float BaselineScorer::WindowMean(const unsigned char* window) const
{
    // When even all-255 pixels stay below 2^24 (m_count up to 65793), one integer sum equals the
    // float sum. Example: a 64 x 64 template sums at most 4096 * 255 = 1,044,480.
    if (static_cast<std::uint64_t>(m_count) * 255 < kExactFloatLimit) {
        std::uint32_t exact = 0;  // no partial sum can round: one integer sum is the float sum
        for (const Run& run : m_runs) {
            exact += SumBytes(window + run.imageOffset, run.length);
        }
        return static_cast<float>(exact) / static_cast<float>(m_count);
    }
    float sum = 0.0f;
    for (const Run& run : m_runs) {
        const unsigned char* p = window + run.imageOffset;
        // Beyond that limit each run follows the rule of AddIntegerTerms, with the bytes
        // themselves as terms.
        if (sum < static_cast<float>(kExactFloatLimit) && run.length <= kExactRunLimit) {
            const std::uint32_t exact = SumBytes(p, run.length);
            if (static_cast<std::uint64_t>(sum) + exact < kExactFloatLimit) {
                sum += static_cast<float>(exact);
                continue;
            }
        }
        for (int k = 0; k < run.length; ++k) {
            sum += static_cast<float>(p[k]);
        }
    }
    return sum / static_cast<float>(m_count);
}

float BaselineScorer::Covariance(const unsigned char* window) const
{
    // An empty template scores 0.
    if (m_count == 0) {
        return 0.0f;
    }
    const float mean = WindowMean(window);
    float sum = 0.0f;
    for (const Run& run : m_runs) {
        const float* e = m_centred.data() + run.templateStart;
        const unsigned char* p = window + run.imageOffset;
        for (int k = 0; k < run.length; ++k) {
            // d is formed in float against the float mean, and each product is added in pixel
            // order with its own rounding.
            const float d = static_cast<float>(p[k]) - mean;
            sum += d * e[k];
        }
    }
    return sum;
}

float BaselineScorer::Correlation(const unsigned char* window) const
{
    if (m_count == 0) {
        return 0.0f;
    }
    const float mean = WindowMean(window);
    float sumDd = 0.0f;
    float sumDe = 0.0f;
    for (const Run& run : m_runs) {
        const float* e = m_centred.data() + run.templateStart;
        const unsigned char* p = window + run.imageOffset;
        for (int k = 0; k < run.length; ++k) {
            const float d = static_cast<float>(p[k]) - mean;
            sumDd += d * d;
            sumDe += d * e[k];
        }
    }
    const float root = std::sqrt(sumDd * m_sumCentredSq);
    if (static_cast<double>(root) <= 1e-9) {
        // A flat window or template scores 0 here, unlike the -1 of the other normalised methods.
        return 0.0f;
    }
    return sumDe / root;
}

}  // namespace tremova_bench
