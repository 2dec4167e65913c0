// The cross-correlation's bounds from exact sums band by band, and the allowance each band's binade gives.
#include "CrossBandBounds.h"

#include "DotSums.h"
#include "ScoreTerms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Intrinsics.h"

namespace tremova {

namespace {

constexpr int kMaxCount = 65536;    // the bands' 32-bit lanes and the sums' doubles stay exact
constexpr int kBandPixels = 512;    // finer bands settle about as many windows (photographs, 64 and 128 pixels)

#if defined(__x86_64__) || defined(__i386__)

// The sum of sixteen unsigned 32-bit lanes.
__attribute__((target("avx512f"))) inline std::int64_t Total(__m512i v)
{
    return _mm512_reduce_add_epi64(_mm512_add_epi64(_mm512_cvtepu32_epi64(_mm512_castsi512_si256(v)),
                                                    _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(v, 1))));
}

// The prefix sums P and Q at every band's end for kWindows windows side by side, each piece's template
// bytes loaded once for all of them. With t - 128 and i - 128 as the signed bytes, the dot products give
// P - 128 S and Q - 128 S, and a dot product with ones S, each in 32-bit lanes; a lane takes a sixteenth
// of the pixels, so P and Q stay below 2^28 there, and the lanes are added in 64 bits. Masked loads read
// nothing past a run.
__attribute__((target("avx512f,avx512bw,avx512vnni"))) void
BandPrefixesAvx512(const unsigned char* const* windows, const TemplateRun* runs, const int* bandEnds, int bands,
                   const std::int8_t* shifted, std::int64_t* products, std::int64_t* squares)
{
    constexpr int kWindows = CrossBandBounds::kWindows;
    const __m512i zero = _mm512_setzero_si512();
    const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i ones = _mm512_set1_epi8(1);
    __m512i dot[kWindows];
    __m512i sq[kWindows];
    __m512i bytes[kWindows];
    for (int w = 0; w < kWindows; ++w) {
        dot[w] = sq[w] = bytes[w] = zero;
    }
    int r = 0;
    for (int b = 0; b < bands; ++b) {
        for (; r < bandEnds[b]; ++r) {
            const TemplateRun& run = runs[r];
            const std::int8_t* t = shifted + run.templateStart;
            for (int o = 0; o < run.length; o += 64) {
                const int left = run.length - o;
                const __mmask64 lanes = left >= 64 ? ~0ull : (1ull << left) - 1ull;
                const __m512i tv = _mm512_maskz_loadu_epi8(lanes, t + o);
#pragma GCC unroll 4
                for (int w = 0; w < kWindows; ++w) {
                    const __m512i i = _mm512_maskz_loadu_epi8(lanes, windows[w] + run.imageOffset + o);
                    dot[w] = _mm512_dpbusd_epi32(dot[w], i, tv);
                    sq[w] = _mm512_dpbusd_epi32(sq[w], i, _mm512_xor_si512(i, flip));
                    bytes[w] = _mm512_dpbusd_epi32(bytes[w], i, ones);
                }
            }
        }
#pragma GCC unroll 4
        for (int w = 0; w < kWindows; ++w) {
            const __m512i s128 = _mm512_slli_epi32(bytes[w], 7);
            products[w * bands + b] = Total(_mm512_add_epi32(dot[w], s128));
            squares[w * bands + b] = Total(_mm512_add_epi32(sq[w], s128));
        }
    }
}

#endif

}  // namespace

CrossBandBounds::CrossBandBounds(const ZkImageData& image, const MatchScorer& scorer, int method)
    : m_image(image.imageData), m_stride(image.widthStep), m_runs(scorer.Runs()), m_templ(scorer.Pixels())
{
    const int count = scorer.Count();
    if (method != -4 || count <= 0 || count > kMaxCount) {
        return;
    }
    m_usable = true;
    m_dot = DotSumsAvailable() && scorer.Level() == VectorLevel::Avx512;
    m_shifted.resize(m_templ.size());
    for (std::size_t k = 0; k < m_templ.size(); ++k) {
        m_shifted[k] = static_cast<std::int8_t>(static_cast<int>(m_templ[k]) - 128);
    }
    const int runCount = static_cast<int>(m_runs.size());
    for (int r = 0; r < runCount;) {
        int pixels = 0;
        while (r < runCount && pixels < kBandPixels) {
            pixels += m_runs[static_cast<std::size_t>(r++)].length;
        }
        m_bandEnds.push_back(r);
        m_bandPixels.push_back(pixels);
    }
    m_templSquares = scorer.TemplateSquares();
    m_cross = CrossAllowance(count, Gamma(count - 1.0), m_templSquares);
}

// The exact prefix sums at the bands' ends of up to kWindows windows: products[w * bands + b], and so on.
void CrossBandBounds::BandPrefixes(const unsigned char* const* windows, int count, std::int64_t* products,
                                   std::int64_t* squares) const
{
    const int bands = static_cast<int>(m_bandEnds.size());
#if defined(__x86_64__) || defined(__i386__)
    if (m_dot) {
        const unsigned char* lanes[kWindows];
        for (int w = 0; w < kWindows; ++w) {
            lanes[w] = windows[w < count ? w : 0];  // spare lanes repeat the first
        }
        BandPrefixesAvx512(lanes, m_runs.data(), m_bandEnds.data(), bands, m_shifted.data(), products, squares);
        return;
    }
#endif
    for (int w = 0; w < count; ++w) {
        std::int64_t p = 0;
        std::int64_t q = 0;
        int r = 0;
        for (int b = 0; b < bands; ++b) {
            for (; r < m_bandEnds[static_cast<std::size_t>(b)]; ++r) {
                const TemplateRun& run = m_runs[static_cast<std::size_t>(r)];
                const std::uint8_t* t = m_templ.data() + run.templateStart;
                const unsigned char* i = windows[w] + run.imageOffset;
                for (int k = 0; k < run.length; ++k) {
                    p += static_cast<std::int64_t>(t[k]) * i[k];
                    q += static_cast<std::int64_t>(i[k]) * i[k];
                }
            }
            products[w * bands + b] = p;
            squares[w * bands + b] = q;
        }
    }
}

// Half a float's step at the largest value an addition can meet while the exact partial sum is at most
// `sum` (>= 2^24): that value V is below sum (1 + gamma_(N-1)), and rounding a value of [2^E, 2^(E+1)) to
// float moves it by at most 2^(E - 24).
double CrossBandBounds::Step(std::int64_t sum) const
{
    const double v = static_cast<double>(sum) * m_cross.walkUp;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= 0xfff0000000000000ull;  // 2^E, v being positive and normal
    double power = 0.0;
    std::memcpy(&power, &bits, sizeof power);
    return power * kUnitRoundoff;
}

// While the exact partial sums stay below 2^24 every addition is exact (each partial sum an integer a float
// holds); from the band whose end passes 2^24 on, each of the band's additions rounds by at most the step of
// its end's binade. The totals are integers times powers of two of at least 1, below 2^53: exact in double.
CrossBandBounds::Sums CrossBandBounds::WindowSums(const std::int64_t* products, const std::int64_t* squares) const
{
    const auto limit = static_cast<std::int64_t>(kExactFloatLimit);
    const int bands = static_cast<int>(m_bandEnds.size());
    Sums sums;
    for (int b = 0; b < bands; ++b) {
        const double pixels = m_bandPixels[static_cast<std::size_t>(b)];
        if (products[b] >= limit) {
            sums.productsOff += pixels * Step(products[b]);
        }
        if (squares[b] >= limit) {
            sums.squaresOff += pixels * Step(squares[b]);
        }
    }
    sums.products = bands > 0 ? products[bands - 1] : 0;
    sums.squares = bands > 0 ? squares[bands - 1] : 0;
    return sums;
}

// As the exact-sum bounds form them (ExactSumBounds::CrossBounds), each allowance the smaller of the two.
void CrossBandBounds::FromSums(const Sums& sums, float* lo, float* hi) const
{
    const auto limit = static_cast<std::int64_t>(kExactFloatLimit);
    const bool exactP = sums.products < limit;
    const bool exactQ = sums.squares < limit;
    if (exactP && exactQ) {
        const float root = std::sqrt(static_cast<float>(sums.squares) * m_templSquares);
        *lo = *hi = static_cast<double>(root) <= 1e-11 ? -1.0f : static_cast<float>(sums.products) / root;
        return;
    }
    if (m_templSquares == 0.0f) {
        *lo = *hi = -1.0f;
        return;
    }
    const double productsOff = exactP ? 0.0 : std::min(m_cross.Of(sums.products), sums.productsOff);
    const double squaresOff = exactQ ? 0.0 : std::min(m_cross.Of(sums.squares), sums.squaresOff);
    double low = 0.0;
    double high = 0.0;
    m_cross.Bounds(sums.products, sums.squares, productsOff, squaresOff, &low, &high);
    *lo = FloatBelow(low);
    *hi = FloatAbove(high);
}

void CrossBandBounds::Bound(const Position* positions, int n, float* lo, float* hi)
{
    const std::size_t bands = m_bandEnds.size();
    m_products.resize(kWindows * bands);
    m_squares.resize(kWindows * bands);
    for (int k = 0; k < n; k += kWindows) {
        const int count = std::min(kWindows, n - k);
        const unsigned char* windows[kWindows];
        for (int w = 0; w < count; ++w) {
            const Position& p = positions[k + w];
            windows[w] = m_image + static_cast<std::ptrdiff_t>(p.y) * m_stride + p.x;
        }
        BandPrefixes(windows, count, m_products.data(), m_squares.data());
        for (int w = 0; w < count; ++w) {
            FromSums(WindowSums(m_products.data() + w * bands, m_squares.data() + w * bands), lo + k + w, hi + k + w);
        }
    }
}

}  // namespace tremova
