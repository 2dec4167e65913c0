// Block Cauchy-Schwarz bounds of the cross-correlation scores, a row of windows at a time.
#include "WindowBlockBounds.h"

#include "CentredSquares.h"
#include "ScoreTerms.h"

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include "Intrinsics.h"
#endif

namespace tremova {

namespace {

constexpr double kU = kUnitRoundoff;
constexpr int kMostSide = 64;

// Bounds of the windows x = 0 .. n - 1 from their blocks' sums (sums[b][x], squares[b][x]). Every float
// operation here rounds by at most u of its result: the margins below take each one, and the scorer's own
// roundings, as at most what they can be. The block sums are exact integers: the spreads n Q - S^2 are
// exact in double (below 2^53), S below 2^24 is exact in float.
template <int kMethod, int kBlocks>
__attribute__((always_inline)) inline void UpperRowBody(const WindowBlockBounds::Terms& c,
                                                        const std::uint32_t* const* sums,
                                                        const std::uint32_t* const* squares, int n, float* upper)
{
    for (int x = 0; x < n; ++x) {
        float products = 0.0f;  // the blocks' bound of P, short of it by at most (kBlocks + 4) u of itself
        std::uint32_t s = 0;
        std::uint32_t q = 0;
        for (int b = 0; b < kBlocks; ++b) {
            const std::uint32_t sb = sums[b][x];
            const std::uint32_t qb = squares[b][x];
            s += sb;
            q += qb;
            const double spread = c.blockCount[b] * static_cast<double>(qb) -
                                  static_cast<double>(sb) * static_cast<double>(sb);
            products += static_cast<float>(sb) * c.templMean[b] + std::sqrt(static_cast<float>(spread) * c.templSpread[b]);
        }
        if constexpr (kMethod == 4) {
            upper[x] = products * c.walkUp + 1.0f;
        } else if constexpr (kMethod == -4) {
            // fl(P_f / fl(sqrt(fl(Q_f x sum t^2)))): P_f at most P (1 + gamma), Q_f at least Q (1 - gamma).
            const float root = std::sqrt(static_cast<float>(q) * c.crossRootLow);
            upper[x] = q == 0 ? 0.0f : products * c.walkUp / root;
        } else {
            // The walk adds fl(d e) with d = fl(i - m), m = fl(S / N): within the allowance times sqrt(D) of
            // P - mean S - m sum e, D = sum (i - m)^2 = spread / N + N (S / N - m)^2.
            const float sf = static_cast<float>(s);
            const float m = sf / static_cast<float>(c.count);
            const double spread = c.count * static_cast<double>(q) - static_cast<double>(s) * static_cast<double>(s);
            const double shift = static_cast<double>(m) * static_cast<double>(m) * (4.0 * kU * kU) * c.count;
            const float base = static_cast<float>(spread / c.count);
            const float rootD = std::sqrt(static_cast<float>(spread / c.count + shift)) * (1.0f + 8.0f * static_cast<float>(kU));
            const float a = c.centredMean * sf;
            const float b = m * c.centredTotal;
            const float off = c.allowance * rootD;
            const float size = products + std::fabs(a) + std::fabs(b) + off;
            const float first = (products - a) - b + off + size * (32.0f * static_cast<float>(kU)) + 1e-30f;
            if constexpr (kMethod == 5) {
                upper[x] = first;
            } else {
                // fl(F / fl(sqrt(fl(Fdd x sum e^2)))), Fdd at least D (1 - u)^3 (1 - gamma), 0 where the root
                // is at most 1e-9 (a constant window's is 0).
                const float root = std::sqrt(base * c.corrRootLow) * (1.0f - 8.0f * static_cast<float>(kU));
                const float quotient = first / root * (1.0f + 16.0f * static_cast<float>(kU));
                upper[x] = spread == 0.0 ? 0.0f
                           : root <= 2e-9f ? std::numeric_limits<float>::infinity()
                           : first < 0.0f  ? 0.0f
                                           : quotient;
            }
        }
    }
}

template <int kMethod, int kBlocks>
float UpperRowPortable(const WindowBlockBounds::Terms& c, const std::uint32_t* const* sums,
                       const std::uint32_t* const* squares, int n, float* upper)
{
    UpperRowBody<kMethod, kBlocks>(c, sums, squares, n, upper);
    float top = -std::numeric_limits<float>::infinity();
    for (int x = 0; x < n; ++x) {
        top = upper[x] > top ? upper[x] : top;
    }
    return top;
}

#if defined(__x86_64__) || defined(__i386__)
// n Q - S^2 of 8 windows, exact in double, rounded to float.
__attribute__((target("avx512f,avx512dq,avx512vl"), always_inline)) inline __m256 SpreadHalf(__m256i s8, __m256i q8, __m512d n)
{
    const __m512d sd = _mm512_cvtepu32_pd(s8);
    const __m512d qd = _mm512_cvtepu32_pd(q8);
    return _mm512_cvtpd_ps(_mm512_sub_pd(_mm512_mul_pd(n, qd), _mm512_mul_pd(sd, sd)));
}

// The same for 16 windows.
__attribute__((target("avx512f,avx512dq,avx512vl"), always_inline)) inline __m512 SpreadLanes(__m512i s, __m512i q, __m512d n)
{
    const __m256 low = SpreadHalf(_mm512_castsi512_si256(s), _mm512_castsi512_si256(q), n);
    const __m256 high = SpreadHalf(_mm512_extracti64x4_epi64(s, 1), _mm512_extracti64x4_epi64(q, 1), n);
    return _mm512_insertf32x8(_mm512_castps256_ps512(low), high, 1);
}

// A window's D = spread / N + N (S / N - m)^2 bound above for 8 windows (the spread's division taken as a
// product by 1 / N, lifted past its double rounding), and spread / N lifted alike in *base8.
__attribute__((target("avx512f,avx512dq,avx512vl"), always_inline)) inline __m256
CentredHalf(__m256i s8, __m256i q8, __m256 m8, double count, __m256* base8)
{
    const __m512d sd = _mm512_cvtepu32_pd(s8);
    const __m512d qd = _mm512_cvtepu32_pd(q8);
    const __m512d spread = _mm512_sub_pd(_mm512_mul_pd(_mm512_set1_pd(count), qd), _mm512_mul_pd(sd, sd));
    const __m512d base = _mm512_mul_pd(_mm512_mul_pd(spread, _mm512_set1_pd(1.0 / count)), _mm512_set1_pd(1.0 + 1e-15));
    const __m512d md = _mm512_cvtps_pd(m8);
    const __m512d shift = _mm512_mul_pd(_mm512_mul_pd(md, md), _mm512_set1_pd(4.0 * kU * kU * count));
    *base8 = _mm512_cvtpd_ps(base);
    return _mm512_cvtpd_ps(_mm512_add_pd(base, shift));
}

// The same bounds as UpperRowBody, sixteen windows at a time, in the same float operations on each lane but for
// the window's spread: its division by N is taken as a product by 1 / N within the margins (a double's
// rounding), and for 5 it is formed in float, its rounding allowed for.
template <int kMethod, int kBlocks>
__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl"))) float
UpperRowAvx512(const WindowBlockBounds::Terms& c, const std::uint32_t* const* sums, const std::uint32_t* const* squares,
               int n, float* upper)
{
    const float u = static_cast<float>(kU);
    __m512 top = _mm512_set1_ps(-std::numeric_limits<float>::infinity());
    for (int x = 0; x < n; x += 16) {
        const __mmask16 lanes = n - x >= 16 ? static_cast<__mmask16>(0xffff) : static_cast<__mmask16>((1u << (n - x)) - 1u);
        __m512 products = _mm512_setzero_ps();
        __m512i s = _mm512_setzero_si512();
        __m512i q = _mm512_setzero_si512();
        for (int b = 0; b < kBlocks; ++b) {
            const __m512i sb = _mm512_maskz_loadu_epi32(lanes, sums[b] + x);
            const __m512i qb = _mm512_maskz_loadu_epi32(lanes, squares[b] + x);
            s = _mm512_add_epi32(s, sb);
            q = _mm512_add_epi32(q, qb);
            // n Q and S^2 fit 32 bits for blocks of up to 256 pixels: their difference is exact there.
            const __m512 spread =
                c.narrowBlocks
                    ? _mm512_cvtepu32_ps(_mm512_sub_epi32(_mm512_mullo_epi32(qb, _mm512_set1_epi32(static_cast<int>(c.blockCount[b]))),
                                                          _mm512_mullo_epi32(sb, sb)))
                    : SpreadLanes(sb, qb, _mm512_set1_pd(c.blockCount[b]));
            const __m512 mean = _mm512_mul_ps(_mm512_cvtepu32_ps(sb), _mm512_set1_ps(c.templMean[b]));
            const __m512 cross = _mm512_sqrt_ps(_mm512_mul_ps(spread, _mm512_set1_ps(c.templSpread[b])));
            products = _mm512_add_ps(products, _mm512_add_ps(mean, cross));
        }
        __m512 result;
        if constexpr (kMethod == 4) {
            result = _mm512_add_ps(_mm512_mul_ps(products, _mm512_set1_ps(c.walkUp)), _mm512_set1_ps(1.0f));
        } else if constexpr (kMethod == -4) {
            const __m512 root = _mm512_sqrt_ps(_mm512_mul_ps(_mm512_cvtepu32_ps(q), _mm512_set1_ps(c.crossRootLow)));
            const __mmask16 empty = _mm512_cmpeq_epi32_mask(q, _mm512_setzero_si512());
            result = _mm512_maskz_div_ps(static_cast<__mmask16>(~empty), _mm512_mul_ps(products, _mm512_set1_ps(c.walkUp)), root);
        } else {
            const __m512 sf = _mm512_cvtepu32_ps(s);
            const __m512 m = _mm512_div_ps(sf, _mm512_set1_ps(static_cast<float>(c.count)));
            __m512 d;
            __m512 base = _mm512_setzero_ps();
            if constexpr (kMethod == 5) {
                // Only the allowance reads D, and an upper bound serves: in float, the cancellation's rounding
                // (at most 2u of N Q) allowed for.
                const __m512 nq = _mm512_mul_ps(_mm512_cvtepu32_ps(q), _mm512_set1_ps(static_cast<float>(c.count)));
                const __m512 spread = _mm512_add_ps(_mm512_sub_ps(nq, _mm512_mul_ps(sf, sf)), _mm512_mul_ps(nq, _mm512_set1_ps(4.0f * u)));
                const __m512 shift = _mm512_mul_ps(_mm512_mul_ps(m, m), _mm512_set1_ps(static_cast<float>(4.0 * kU * kU * c.count)));
                d = _mm512_add_ps(_mm512_mul_ps(spread, _mm512_set1_ps(static_cast<float>(1.0 / c.count) * (1.0f + 4.0f * u))),
                                  _mm512_mul_ps(shift, _mm512_set1_ps(1.0f + 4.0f * u)));
                d = _mm512_max_ps(d, _mm512_setzero_ps());
            } else {
                __m256 baseLow;
                __m256 baseHigh;
                const __m256 dLow = CentredHalf(_mm512_castsi512_si256(s), _mm512_castsi512_si256(q),
                                                _mm512_castps512_ps256(m), c.count, &baseLow);
                const __m256 dHigh = CentredHalf(_mm512_extracti64x4_epi64(s, 1), _mm512_extracti64x4_epi64(q, 1),
                                                 _mm512_extractf32x8_ps(m, 1), c.count, &baseHigh);
                d = _mm512_insertf32x8(_mm512_castps256_ps512(dLow), dHigh, 1);
                base = _mm512_insertf32x8(_mm512_castps256_ps512(baseLow), baseHigh, 1);
            }
            const __m512 rootD = _mm512_mul_ps(_mm512_sqrt_ps(d), _mm512_set1_ps(1.0f + 8.0f * u));
            const __m512 a = _mm512_mul_ps(_mm512_set1_ps(c.centredMean), sf);
            const __m512 bb = _mm512_mul_ps(m, _mm512_set1_ps(c.centredTotal));
            const __m512 off = _mm512_mul_ps(_mm512_set1_ps(c.allowance), rootD);
            const __m512 size = _mm512_add_ps(_mm512_add_ps(_mm512_add_ps(products, _mm512_abs_ps(a)), _mm512_abs_ps(bb)), off);
            const __m512 first = _mm512_add_ps(
                _mm512_add_ps(_mm512_add_ps(_mm512_sub_ps(_mm512_sub_ps(products, a), bb), off),
                              _mm512_mul_ps(size, _mm512_set1_ps(32.0f * u))),
                _mm512_set1_ps(1e-30f));
            if constexpr (kMethod == 5) {
                result = first;
            } else {
                const __m512 root = _mm512_mul_ps(_mm512_sqrt_ps(_mm512_mul_ps(base, _mm512_set1_ps(c.corrRootLow))),
                                                  _mm512_set1_ps(1.0f - 8.0f * u));
                const __m512 quotient = _mm512_mul_ps(_mm512_div_ps(first, root), _mm512_set1_ps(1.0f + 16.0f * u));
                const __m512i spreadBits = _mm512_castps_si512(base);
                const __mmask16 flat = _mm512_cmpeq_epi32_mask(spreadBits, _mm512_setzero_si512());
                const __mmask16 tiny = _mm512_cmp_ps_mask(root, _mm512_set1_ps(2e-9f), _CMP_LE_OQ);
                const __mmask16 negative = _mm512_cmp_ps_mask(first, _mm512_setzero_ps(), _CMP_LT_OQ);
                result = _mm512_mask_mov_ps(quotient, negative, _mm512_setzero_ps());
                result = _mm512_mask_mov_ps(result, tiny, _mm512_set1_ps(std::numeric_limits<float>::infinity()));
                result = _mm512_mask_mov_ps(result, flat, _mm512_setzero_ps());
            }
        }
        _mm512_mask_storeu_ps(upper + x, lanes, result);
        top = _mm512_mask_max_ps(top, lanes, top, result);
    }
    return _mm512_reduce_max_ps(top);
}
#endif

int AtLeastPortable(const float* bound, int n, float floor, int* xs)
{
    int count = 0;
    for (int x = 0; x < n; ++x) {
        xs[count] = x;
        count += !(bound[x] < floor);
    }
    return count;
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx512f"))) int AtLeastAvx512(const float* bound, int n, float floor, int* xs)
{
    const __m512 level = _mm512_set1_ps(floor);
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    int count = 0;
    for (int x = 0; x < n; x += 16) {
        const __mmask16 inside = n - x >= 16 ? static_cast<__mmask16>(0xffff) : static_cast<__mmask16>((1u << (n - x)) - 1u);
        const __m512 b = _mm512_maskz_loadu_ps(inside, bound + x);
        // Not below: NaN bounds count, as they would in the plain loop.
        const __mmask16 keep = _mm512_mask_cmp_ps_mask(inside, b, level, _CMP_NLT_UQ);
        _mm512_mask_compressstoreu_epi32(xs + count, keep, _mm512_add_epi32(lanes, _mm512_set1_epi32(x)));
        count += __builtin_popcount(keep);
    }
    return count;
}
#endif

template <int kMethod, int kBlocks>
float UpperRowAt(VectorLevel level, const WindowBlockBounds::Terms& c, const std::uint32_t* const* sums,
                 const std::uint32_t* const* squares, int n, float* upper)
{
#if defined(__x86_64__) || defined(__i386__)
    if (level == VectorLevel::Avx512) {
        return UpperRowAvx512<kMethod, kBlocks>(c, sums, squares, n, upper);
    }
#endif
    (void)level;
    return UpperRowPortable<kMethod, kBlocks>(c, sums, squares, n, upper);
}

template <int kMethod>
float UpperRowOf(VectorLevel level, const WindowBlockBounds::Terms& c, const std::uint32_t* const* sums,
                 const std::uint32_t* const* squares, int n, float* upper)
{
    switch (c.blocks) {
    case 1: return UpperRowAt<kMethod, 1>(level, c, sums, squares, n, upper);
    case 2: return UpperRowAt<kMethod, 2>(level, c, sums, squares, n, upper);
    default: return UpperRowAt<kMethod, 4>(level, c, sums, squares, n, upper);
    }
}

}  // namespace

WindowBlockBounds::WindowBlockBounds(const ZkImageData& image, const ZkImageData& templ, const MatchScorer& scorer,
                                     int method)
    : m_image(image), m_method(method), m_level(ActiveVectorLevel())
{
    const int w = templ.width;
    const int h = templ.height;
    const std::int64_t count = static_cast<std::int64_t>(w) * h;
    // Past 64 pixels a side, blocks of a quarter of the template bound too loosely to spare a search much.
    if ((method != 4 && method != 5 && method != -4 && method != -5) || !scorer.WholeTemplate() || count == 0 ||
        count > kExactCellLimit || scorer.Count() != count || image.width < w || image.height < h || w > kMostSide ||
        h > kMostSide) {
        return;
    }
    const std::vector<std::uint8_t>& t = scorer.Pixels();  // row by row, w a row
    const int columns = w >= 2 ? 2 : 1;
    const int rows = h >= 2 ? 2 : 1;
    const int cutX[3] = {0, w / columns, w};
    const int cutY[3] = {0, h / rows, h};
    Terms& c = m_terms;
    c.blocks = columns * rows;
    c.narrowBlocks = true;
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < columns; ++bx) {
            const int b = by * columns + bx;
            std::int64_t sum = 0;
            std::int64_t squares = 0;
            for (int y = cutY[by]; y < cutY[by + 1]; ++y) {
                for (int x = cutX[bx]; x < cutX[bx + 1]; ++x) {
                    const std::int64_t v = t[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
                    sum += v;
                    squares += v * v;
                }
            }
            const std::int64_t bw = cutX[bx + 1] - cutX[bx];
            const std::int64_t bh = cutY[by + 1] - cutY[by];
            const double n = static_cast<double>(bw * bh);
            c.blockCount[b] = n;
            c.templMean[b] = FloatAbove(static_cast<double>(sum) / n * (1.0 + 1e-15));
            const double spread = n * static_cast<double>(squares) - static_cast<double>(sum) * static_cast<double>(sum);
            c.templSpread[b] = FloatAbove(spread / (n * n) * (1.0 + 1e-15));
            m_blockX[b] = cutX[bx];
            m_blockY[b] = cutY[by];
            // Blocks of one size read one set of box sums, each at its own offset; the rows kept reach from the
            // window's top to its lower blocks' top, so that each window row makes one row of them.
            m_sumsOf[b] = -1;
            for (int k = 0; k < b; ++k) {
                if (m_blockWidth[k] == bw && m_blockHeight[k] == bh) {
                    m_sumsOf[b] = m_sumsOf[k];
                }
            }
            m_blockWidth[b] = static_cast<int>(bw);
            m_blockHeight[b] = static_cast<int>(bh);
            if (m_sumsOf[b] < 0) {
                m_sumsOf[b] = static_cast<int>(m_sums.size());
                m_sums.push_back(std::make_unique<BoxSums>(image, static_cast<int>(bw), static_cast<int>(bh), true, h + 2));
            }
            c.narrowBlocks = c.narrowBlocks && bw * bh <= 256;
        }
    }
    const double n = static_cast<double>(count);
    c.count = n;
    const double growth = Gamma(n);
    // The blocks' sums of P in float fall short by (blocks + 4) u at most; each later step rounds once more.
    c.walkUp = FloatAbove((1.0 + growth) * (1.0 + 64.0 * kU));
    if (method == -4) {
        const double templ = scorer.TemplateSquares();
        if (!(templ > 0.0)) {
            return;  // every score is -1: nothing to bound
        }
        c.crossRootLow = FloatBelow(templ * (1.0 - growth) * (1.0 - 16.0 * kU));
    } else if (method == 5 || method == -5) {
        // The scorer's deviations e_k and its mean, as ExactSumBounds takes them: eta_k = e_k - (t_k - mean)
        // exact in double.
        const std::vector<float>& e = scorer.Centred();
        std::int64_t total = 0;
        for (const std::uint8_t v : t) {
            total += v;
        }
        const float mean = static_cast<float>(total) / static_cast<float>(count);
        double squares = 0.0;
        double etaSquares = 0.0;
        AddCentredSquaresAt(m_level, e.data(), t.data(), static_cast<int>(count), mean, &squares, &etaSquares);
        c.centredMean = mean;
        const double centredTotal = static_cast<double>(total) - n * static_cast<double>(mean);
        c.centredTotal = FloatAbove(centredTotal);
        if (c.centredTotal != static_cast<float>(centredTotal)) {
            return;  // not a float: the bound would need a sign it cannot know
        }
        const double allowance = (2.0 * kU + kU * kU + growth * (1.0 + kU) * (1.0 + kU)) * std::sqrt(squares * (1.0 + 1e-9)) +
                                 std::sqrt(etaSquares * (1.0 + 1e-9));
        c.allowance = FloatAbove(allowance * (1.0 + 1e-6));
        if (method == -5) {
            const double templ = scorer.TemplateSquares();
            if (!(templ > 0.0)) {
                return;  // a constant template: every score is 0
            }
            c.corrRootLow = FloatBelow(templ * (1.0 - growth) * (1.0 - 16.0 * kU));
        }
    }
    m_usable = true;
}

WindowBlockBounds::~WindowBlockBounds() = default;

float WindowBlockBounds::Row(int y, int x0, int n, float* upper)
{
    if (y != m_lastRow + 1) {
        // The rows of box sums from this window row's top to its lowest blocks', in order: each later window row
        // then asks for one more.
        for (int b = 0; b < m_terms.blocks; ++b) {
            for (int r = y; r <= y + m_blockY[b]; ++r) {
                const std::uint32_t* sums = nullptr;
                const std::uint32_t* squares = nullptr;
                m_sums[static_cast<std::size_t>(m_sumsOf[b])]->Row(r, &sums, &squares);
            }
        }
    }
    m_lastRow = y;
    const std::uint32_t* sums[kMaxBlocks] = {};
    const std::uint32_t* squares[kMaxBlocks] = {};
    for (int b = 0; b < m_terms.blocks; ++b) {
        m_sums[static_cast<std::size_t>(m_sumsOf[b])]->Row(y + m_blockY[b], &sums[b], &squares[b]);
        sums[b] += x0 + m_blockX[b];
        squares[b] += x0 + m_blockX[b];
    }
    switch (m_method) {
    case 4: return UpperRowOf<4>(m_level, m_terms, sums, squares, n, upper);
    case -4: return UpperRowOf<-4>(m_level, m_terms, sums, squares, n, upper);
    case 5: return UpperRowOf<5>(m_level, m_terms, sums, squares, n, upper);
    default: return UpperRowOf<-5>(m_level, m_terms, sums, squares, n, upper);
    }
}

int WindowBlockBounds::AtLeast(const float* bound, int n, float floor, int* xs) const
{
#if defined(__x86_64__) || defined(__i386__)
    if (m_level == VectorLevel::Avx512) {
        return AtLeastAvx512(bound, n, floor, xs);
    }
#endif
    return AtLeastPortable(bound, n, floor, xs);
}

}  // namespace tremova
