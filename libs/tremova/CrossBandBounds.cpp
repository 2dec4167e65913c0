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

// Lane k of the result: the sum of v[k]'s sixteen 32-bit lanes, by pairwise unpacks and additions. Every
// partial sum is part of a window's P or Q, below 2^32, so no addition wraps.
__attribute__((target("avx512f"))) inline __m512i LaneTotals(const __m512i* v)
{
    __m512i pairs[8];
    for (int k = 0; k < 8; ++k) {
        pairs[k] = _mm512_add_epi32(_mm512_unpacklo_epi32(v[2 * k], v[2 * k + 1]),
                                    _mm512_unpackhi_epi32(v[2 * k], v[2 * k + 1]));
    }
    __m512i quads[4];  // per 128-bit lane: the partial sums of v[4k] .. v[4k + 3]
    for (int k = 0; k < 4; ++k) {
        quads[k] = _mm512_add_epi64(_mm512_unpacklo_epi64(pairs[2 * k], pairs[2 * k + 1]),
                                    _mm512_unpackhi_epi64(pairs[2 * k], pairs[2 * k + 1]));
    }
    __m512i halves[2];
    for (int k = 0; k < 2; ++k) {
        halves[k] = _mm512_add_epi32(_mm512_shuffle_i32x4(quads[2 * k], quads[2 * k + 1], 0x88),
                                     _mm512_shuffle_i32x4(quads[2 * k], quads[2 * k + 1], 0xdd));
    }
    return _mm512_add_epi32(_mm512_shuffle_i32x4(halves[0], halves[1], 0x88),
                            _mm512_shuffle_i32x4(halves[0], halves[1], 0xdd));
}

// The prefix sums P and Q at every band's end for kWindows windows side by side, each piece's template
// bytes loaded once for all of them. With t - 128 and i - 128 as the signed bytes, the dot products give
// P - 128 S and Q - 128 S, and one with bytes of -128 gives -128 S, so a band's end takes a subtraction (S
// shifted by 7 there would keep a copy of its accumulator in the loop); each in 32-bit lanes, which wrap: the sums they
// add up to, a window's P and Q at a band's end, stay below 2^32. The lanes at each band's end wait in
// `ends` (kWindows P vectors, then kWindows Q vectors, per band) and are added sixteen vectors at a time.
// No load reads past a run: masked loads, or with kLoads where every piece is whole or of 32 bytes,
// plain loads of just its bytes (a masked load costs more).
template <CrossBandBounds::PieceLoads kLoads>
__attribute__((target("avx512f,avx512bw,avx512vnni"), always_inline)) inline __m512i
PieceBytes(const unsigned char* p, std::uint64_t mask)
{
    if constexpr (kLoads == CrossBandBounds::PieceLoads::Whole) {
        return _mm512_loadu_si512(p);
    } else if constexpr (kLoads == CrossBandBounds::PieceLoads::Half) {
        return _mm512_zextsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));  // past it: 0
    } else {
        return _mm512_maskz_loadu_epi8(mask, p);
    }
}

template <CrossBandBounds::PieceLoads kLoads>
__attribute__((target("avx512f,avx512bw,avx512vnni"))) void
BandPrefixesAvx512(const unsigned char* const* windows, const CrossBandBounds::Piece* pieces, const int* bandEnds,
                   int bands, const std::int8_t* shifted, __m512i* ends, std::ptrdiff_t stride, std::uint32_t* products,
                   std::uint32_t* squares)
{
    constexpr int kWindows = CrossBandBounds::kWindows;
    const __m512i zero = _mm512_setzero_si512();
    const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i less128 = _mm512_set1_epi8(-128);
    __m512i dot[kWindows];
    __m512i sq[kWindows];
    __m512i bytes[kWindows];  // -128 S
    for (int w = 0; w < kWindows; ++w) {
        dot[w] = sq[w] = bytes[w] = zero;
    }
    const unsigned char* const w0 = windows[0];
    const unsigned char* const w1 = windows[1];
    const unsigned char* const w2 = windows[2];
    const unsigned char* const w3 = windows[3];
    static_assert(kWindows == 4, "four windows a pass");
    // The windows lie anywhere in the image, so their rows come from the caches' far levels: each piece asks
    // for the rows kAhead pieces on (photo 2592 x 1944 with a 64-pixel template 1-2% faster; the pieces run
    // on past the last by kAhead, at the corner).
    constexpr int kAhead = CrossBandBounds::kPiecesAhead;
    int p = 0;
    for (int b = 0; b < bands; ++b) {
        for (; p < bandEnds[b]; ++p) {
            const CrossBandBounds::Piece piece = pieces[p];
            const std::ptrdiff_t ahead = pieces[p + kAhead].offset;
            _mm_prefetch(reinterpret_cast<const char*>(w0 + ahead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(w0 + ahead + 63), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(w1 + ahead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(w1 + ahead + 63), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(w2 + ahead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(w2 + ahead + 63), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(w3 + ahead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(w3 + ahead + 63), _MM_HINT_T0);
            const __m512i tv = _mm512_loadu_si512(shifted + 64 * static_cast<std::ptrdiff_t>(p));
            const __m512i i0 = PieceBytes<kLoads>(w0 + piece.offset, piece.mask);
            const __m512i i1 = PieceBytes<kLoads>(w1 + piece.offset, piece.mask);
            const __m512i i2 = PieceBytes<kLoads>(w2 + piece.offset, piece.mask);
            const __m512i i3 = PieceBytes<kLoads>(w3 + piece.offset, piece.mask);
            dot[0] = _mm512_dpbusd_epi32(dot[0], i0, tv);
            dot[1] = _mm512_dpbusd_epi32(dot[1], i1, tv);
            dot[2] = _mm512_dpbusd_epi32(dot[2], i2, tv);
            dot[3] = _mm512_dpbusd_epi32(dot[3], i3, tv);
            sq[0] = _mm512_dpbusd_epi32(sq[0], i0, _mm512_xor_si512(i0, flip));
            sq[1] = _mm512_dpbusd_epi32(sq[1], i1, _mm512_xor_si512(i1, flip));
            sq[2] = _mm512_dpbusd_epi32(sq[2], i2, _mm512_xor_si512(i2, flip));
            sq[3] = _mm512_dpbusd_epi32(sq[3], i3, _mm512_xor_si512(i3, flip));
            bytes[0] = _mm512_dpbusd_epi32(bytes[0], i0, less128);
            bytes[1] = _mm512_dpbusd_epi32(bytes[1], i1, less128);
            bytes[2] = _mm512_dpbusd_epi32(bytes[2], i2, less128);
            bytes[3] = _mm512_dpbusd_epi32(bytes[3], i3, less128);
        }
        __m512i* end = ends + 2 * kWindows * b;
        for (int w = 0; w < kWindows; ++w) {
            end[w] = _mm512_sub_epi32(dot[w], bytes[w]);
            end[kWindows + w] = _mm512_sub_epi32(sq[w], bytes[w]);
        }
    }
    // Two bands' ends a step: lane 4 h + w is window w's P (h = 0, 2) or Q (h = 1, 3) at band b + h / 2.
    alignas(64) std::uint32_t totals[16];
    for (int b = 0; b < bands; b += 2) {
        if (b + 1 == bands) {
            for (int k = 0; k < 2 * kWindows; ++k) {
                ends[2 * kWindows * (b + 1) + k] = zero;
            }
        }
        _mm512_store_si512(totals, LaneTotals(ends + 2 * kWindows * b));
        for (int h = 0; h < 2 && b + h < bands; ++h) {
            std::memcpy(products + (b + h) * stride, totals + 8 * h, kWindows * sizeof(std::uint32_t));
            std::memcpy(squares + (b + h) * stride, totals + 8 * h + kWindows, kWindows * sizeof(std::uint32_t));
        }
    }
}

__attribute__((target("avx512f"))) inline __m512d LoadSums(const std::uint32_t* at)
{
    return _mm512_cvtepu32_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
}

// WindowSums and FromSums for eight windows in double lanes, step for step as they go, so each lane gives
// the same bits; the outward roundings to float by the conversions' own directed rounding (toward -inf is
// the largest float at most the value, as FloatBelow gives). products[b * stride + k]: window k's P at band
// b's end, below 2^32.
__attribute__((target("avx512f,avx512dq,avx512vl"))) void
FinishAvx512(const std::uint32_t* products, const std::uint32_t* squares, std::ptrdiff_t stride, const int* bandPixels,
             int bands, const CrossAllowance& cross, float templSquares, int n, float* lo, float* hi)
{
    constexpr int kDown = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;
    constexpr int kUp = _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC;
    const __m512d limit = _mm512_set1_pd(static_cast<double>(kExactFloatLimit));
    const __m512d walkUp = _mm512_set1_pd(cross.walkUp);
    const __m512d unit = _mm512_set1_pd(kUnitRoundoff);
    for (int k = 0; k < n; k += 8) {
        __m512d pOff = _mm512_setzero_pd();
        __m512d qOff = _mm512_setzero_pd();
        __m512d p = _mm512_setzero_pd();
        __m512d q = _mm512_setzero_pd();
        for (int b = 0; b < bands; ++b) {
            p = LoadSums(products + b * stride + k);
            q = LoadSums(squares + b * stride + k);
            const __m512d pixels = _mm512_set1_pd(bandPixels[b]);
            const __mmask8 pastP = _mm512_cmp_pd_mask(p, limit, _CMP_GE_OQ);
            const __mmask8 pastQ = _mm512_cmp_pd_mask(q, limit, _CMP_GE_OQ);
            pOff = _mm512_mask_add_pd(pOff, pastP, pOff, _mm512_mul_pd(pixels, _mm512_mul_pd(CrossAllowance::BinadeFloor8(_mm512_mul_pd(p, walkUp)), unit)));
            qOff = _mm512_mask_add_pd(qOff, pastQ, qOff, _mm512_mul_pd(pixels, _mm512_mul_pd(CrossAllowance::BinadeFloor8(_mm512_mul_pd(q, walkUp)), unit)));
        }
        const __mmask8 exactP = _mm512_cmp_pd_mask(p, limit, _CMP_LT_OQ);
        const __mmask8 exactQ = _mm512_cmp_pd_mask(q, limit, _CMP_LT_OQ);
        // Both exact: the scorer's own float steps.
        const __m256 templF = _mm256_set1_ps(templSquares);
        const __m256 root = _mm256_sqrt_ps(_mm256_mul_ps(_mm512_cvtpd_ps(q), templF));
        const __mmask8 zeroRoot = _mm512_cmp_pd_mask(_mm512_cvtps_pd(root), _mm512_set1_pd(1e-11), _CMP_LE_OQ);
        const __m256 exact = _mm256_mask_blend_ps(zeroRoot, _mm256_div_ps(_mm512_cvtpd_ps(p), root), _mm256_set1_ps(-1.0f));
        // Otherwise each allowance the smaller of the two (CrossAllowance::Of), then CrossAllowance::Bounds.
        const __m512d ofP = cross.Of8(p);
        const __m512d ofQ = cross.Of8(q);
        const __m512d productsOff = _mm512_maskz_mov_pd(static_cast<__mmask8>(~exactP), _mm512_min_pd(pOff, ofP));
        const __m512d squaresOff = _mm512_maskz_mov_pd(static_cast<__mmask8>(~exactQ), _mm512_min_pd(qOff, ofQ));
        __m512d low;
        __m512d high;
        cross.BoundsInLanes(p, q, productsOff, squaresOff, &low, &high);
        __m256 lows = _mm512_cvt_roundpd_ps(low, kDown);
        __m256 highs = _mm512_cvt_roundpd_ps(high, kUp);
        if (templSquares == 0.0f) {
            lows = highs = _mm256_set1_ps(-1.0f);
        }
        const __mmask8 both = exactP & exactQ;
        lows = _mm256_mask_blend_ps(both, lows, exact);
        highs = _mm256_mask_blend_ps(both, highs, exact);
        const __mmask8 lanes = n - k >= 8 ? static_cast<__mmask8>(0xff) : static_cast<__mmask8>((1u << (n - k)) - 1u);
        _mm256_mask_storeu_ps(lo + k, lanes, lows);
        _mm256_mask_storeu_ps(hi + k, lanes, highs);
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

// The dot products' pieces, at the first bounds asked for: most searches ask for few or none.
void CrossBandBounds::MakePieces()
{
    int r = 0;
    for (int end : m_bandEnds) {
        for (; r < end; ++r) {
            const TemplateRun& run = m_runs[static_cast<std::size_t>(r)];
            for (int o = 0; o < run.length; o += 64) {
                const int left = std::min(64, run.length - o);
                m_pieces.push_back({run.imageOffset + o, left == 64 ? ~0ull : (1ull << left) - 1ull});
                const std::size_t at = m_pieceTempl.size();
                m_pieceTempl.resize(at + 64, 0);
                std::memcpy(m_pieceTempl.data() + at, m_shifted.data() + run.templateStart + o, static_cast<std::size_t>(left));
            }
        }
        m_bandPieceEnds.push_back(static_cast<int>(m_pieces.size()));
    }
    const auto all = [&](std::uint64_t mask) {
        return std::all_of(m_pieces.begin(), m_pieces.end(), [&](const Piece& piece) { return piece.mask == mask; });
    };
    m_pieceLoads = all(~0ull) ? PieceLoads::Whole : all(0xffffffffull) ? PieceLoads::Half : PieceLoads::Masked;
    for (int k = 0; k < kPiecesAhead; ++k) {
        m_pieces.push_back({0, 0});  // what BandPrefixesAvx512 asks for past the last piece: the corner
    }
    m_ends.resize(2 * static_cast<std::size_t>(kWindows) * (m_bandEnds.size() + 1));
}

// The exact prefix sums at the bands' ends of up to kWindows windows, pixel by pixel: products[w * bands + b],
// and so on.
void CrossBandBounds::BandPrefixes(const unsigned char* const* windows, int count, std::int64_t* products,
                                   std::int64_t* squares) const
{
    const int bands = static_cast<int>(m_bandEnds.size());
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
    return BinadeFloor(static_cast<double>(sum) * m_cross.walkUp) * kUnitRoundoff;  // V positive and normal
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
#if defined(__x86_64__) || defined(__i386__)
    if (m_dot && n > 0) {
        if (m_bandPieceEnds.empty()) {
            MakePieces();
        }
        // Every window's band sums, then their bounds eight at a time.
        const std::ptrdiff_t stride = (n + 7) / 8 * 8;
        m_bandProducts.resize(bands * static_cast<std::size_t>(stride));
        m_bandSquares.resize(m_bandProducts.size());
        for (int k = 0; k < n; k += kWindows) {
            const unsigned char* windows[kWindows];
            for (int w = 0; w < kWindows; ++w) {
                const Position& p = positions[k + (k + w < n ? w : 0)];  // spare lanes repeat the first
                windows[w] = m_image + static_cast<std::ptrdiff_t>(p.y) * m_stride + p.x;
            }
            (m_pieceLoads == PieceLoads::Whole  ? BandPrefixesAvx512<PieceLoads::Whole>
             : m_pieceLoads == PieceLoads::Half ? BandPrefixesAvx512<PieceLoads::Half>
                                                : BandPrefixesAvx512<PieceLoads::Masked>)(windows, m_pieces.data(), m_bandPieceEnds.data(), static_cast<int>(bands),
                               m_pieceTempl.data(), reinterpret_cast<__m512i*>(m_ends.data()), stride,
                               m_bandProducts.data() + k, m_bandSquares.data() + k);
        }
        FinishAvx512(m_bandProducts.data(), m_bandSquares.data(), stride, m_bandPixels.data(), static_cast<int>(bands),
                     m_cross, m_templSquares, n, lo, hi);
        return;
    }
#endif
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
