// Blocks of a small template's cross-correlation cells settled by bounds from the windows' sums.
#include "CrossMeanBlocks.h"

#include "MatchScorer.h"
#include "ScoreTerms.h"
#include "VectorLevel.h"

#include <algorithm>
#include <cmath>

#include "Intrinsics.h"

namespace tremova {

namespace {

// Cells of a block left open from which the float rows score the whole block: the open cells' exact sums
// cost less than the block's float pass and the readying of its rows until most of the block is open (on
// photographs, 24 took a fifth more time than never).
constexpr int kOpenForRows = 96;
// A cell scored alone costs about this many times what its share of a block's bounds does (on an Intel core
// 32 came out some 2% ahead of 16 on photo 640 x 480 with a 32-pixel template, 64 to 128 alike).
constexpr int kCellsPerBound = 32;
// Outward slack of the bounds' own double roundings, relative to T S + root: a few roundings of 2^-53
// each at most.
constexpr double kSlack = 1.0 / 281474976710656.0;  // 2^-48
constexpr double kWalkSlack = 1.0 + 1.0 / 1099511627776.0;  // 2^-40: the allowance's own rounding

using Constants = CrossMeanBlocks::Constants;

Constants Make(int count, std::int64_t templSum, std::int64_t templSquares)
{
    Constants c{};
    c.templSum = static_cast<double>(templSum);
    c.spreadTempl = static_cast<double>(static_cast<std::int64_t>(count) * templSquares - templSum * templSum);
    c.count = static_cast<double>(count);
    c.inverse = 1.0 / c.count;
    c.walk = Gamma(count - 1.0) * kWalkSlack;
    return c;
}

// Every integer here stays below 2^53, so T S, N Q and S^2 are exact in double; the root, the products
// and the quotient round by a few units of 2^-53 of T S + root, which kSlack covers. The walk's score lies
// within walk x P of P, P <= high.
void ScalarBounds(const Constants& c, const std::uint32_t* sums, const std::uint32_t* squares, int n, float* lo,
                  float* hi)
{
    for (int k = 0; k < n; ++k) {
        const double s = sums[k];
        const double spread = c.count * static_cast<double>(squares[k]) - s * s;
        const double root = std::sqrt(c.spreadTempl * std::max(spread, 0.0));
        const double mean = c.templSum * s;
        const double slack = (mean + root) * kSlack;
        const double low = (mean - root - slack) * c.inverse;
        const double high = (mean + root + slack) * c.inverse;
        lo[k] = FloatBelow(low - c.walk * high);
        hi[k] = FloatAbove(high + c.walk * high);
    }
}

#if defined(__x86_64__) || defined(__i386__)

// Eight cells of ScalarBounds with the slack and the walk's allowance folded into the factors and a root
// estimate lifted above the root in place of the root: bounds as sure, a little wider. With W = 1 + walk,
// rr = y r, y = (x + 1) (W (1 + 2^-12)(1 + kSlack) / N)^2 in one fused product and r within 2^-14 of
// 1 / sqrt(y), is at least W root (1 + kSlack / 2) / N (the 1 keeps a spread of 0 off the estimate's
// infinity and widens the others' bounds by a hair). The high end, S T (1 +
// kSlack) W / N + rr, and the low end, S T ((1 - kSlack) - walk (1 + kSlack)) / N - rr, then lie above W (T S
// + root) / N and below (T S - root) / N - walk (T S + root) / N by more than their roundings (a few units of
// 2^-53 of W (T S + root) / N) move them. N Q - S^2 is an integer below 2^53, so the fused product gives it
// exactly.
struct VectorConstants {
    __m512d spreadTempl, count, low, high, least;
};

__attribute__((target("avx512f,avx512dq"))) inline VectorConstants Widen(const Constants& c)
{
    const double up = 1.0 + c.walk;
    const double root = up * (1.0 + 1.0 / 4096.0) * (1.0 + kSlack) * c.inverse;
    const double high = c.templSum * (1.0 + kSlack) * c.inverse;
    VectorConstants v;
    v.spreadTempl = _mm512_set1_pd(c.spreadTempl * root * root);
    v.count = _mm512_set1_pd(c.count);
    v.low = _mm512_set1_pd(c.templSum * (1.0 - kSlack) * c.inverse - c.walk * high);
    v.high = _mm512_set1_pd(high * up);
    v.least = _mm512_set1_pd(root * root);
    return v;
}

// Bound8's high end, and the low end's parts besides: the root and the sums.
struct Parts8 {
    __m512d s, rr;
};

__attribute__((target("avx512f,avx512dq"), always_inline)) inline Parts8 High8(const VectorConstants& v,
                                                                                const std::uint32_t* sums,
                                                                                const std::uint32_t* squares,
                                                                                __m256* hi)
{
    Parts8 p;
    p.s = _mm512_cvtepu32_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums)));
    const __m512d q = _mm512_cvtepu32_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(squares)));
    const __m512d spread = _mm512_fmsub_pd(v.count, q, _mm512_mul_pd(p.s, p.s));
    const __m512d y = _mm512_fmadd_pd(v.spreadTempl, spread, v.least);
    p.rr = _mm512_mul_pd(y, _mm512_rsqrt14_pd(y));
    *hi = _mm512_cvt_roundpd_ps(_mm512_fmadd_pd(p.s, v.high, p.rr), _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
    return p;
}

// Bound8's low end before its rounding down: it is only compared.
__attribute__((target("avx512f,avx512dq"), always_inline)) inline __m512d Low8(const VectorConstants& v,
                                                                                const Parts8& p)
{
    return _mm512_fmsub_pd(p.s, v.low, p.rr);
}

__attribute__((target("avx512f,avx512dq"), always_inline)) inline void Bound8(const VectorConstants& v,
                                                                               const std::uint32_t* sums,
                                                                               const std::uint32_t* squares,
                                                                               __m256* lo, __m256* hi)
{
    *lo = _mm512_cvt_roundpd_ps(Low8(v, High8(v, sums, squares, hi)), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

__attribute__((target("avx512f,avx512dq"))) void VectorBounds(const Constants& c, const std::uint32_t* sums,
                                                               const std::uint32_t* squares, int n, float* lo,
                                                               float* hi)
{
    const VectorConstants v = Widen(c);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        __m256 l;
        __m256 h;
        Bound8(v, sums + k, squares + k, &l, &h);
        _mm256_storeu_ps(lo + k, l);
        _mm256_storeu_ps(hi + k, h);
    }
    ScalarBounds(c, sums + k, squares + k, n - k, lo + k, hi + k);
}

// A block's bounds settled against the candidate threshold as the evaluator's tiers settle them: value the
// upper bound, bounded where both bounds fall on one side and differ; the cells left open a bit each, and
// their count. The low end rounded down to a float reaches the threshold (a float) exactly where the low end
// does, so it is compared unrounded; and the ends never meet: the high one exceeds the low one by 2 rr, at
// least 1 / N, far above their roundings. Sixteen cells are compared at once and a word's marks go out whole:
// compares into masks and conversions share one port on Intel cores, which eight cells a step kept busy.
__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl,popcnt"))) int VectorDecide(const Constants& c,
                                                                                        const std::uint32_t* sums,
                                                                                        const std::uint32_t* squares,
                                                                                        float candidate, float* value,
                                                                                        std::uint8_t* bounded,
                                                                                        std::uint64_t* open)
{
    static_assert(FloatRows::kBlockWindows % 64 == 0, "blocks of whole words");
    const VectorConstants v = Widen(c);
    const __m512 threshold = _mm512_set1_ps(candidate);
    const __m512d lowThreshold = _mm512_set1_pd(static_cast<double>(candidate));
    const __m512i one = _mm512_set1_epi8(1);
    int opened = 0;
    for (int w = 0; w < FloatRows::kBlockWindows / 64; ++w) {
        std::uint64_t apartBits = 0;
        std::uint64_t highBits = 0;
        Parts8 parts[8];
        for (int j = 0; j < 64; j += 16) {
            const int k = 64 * w + j;
            __m256 h0;
            __m256 h1;
            parts[j / 8] = High8(v, sums + k, squares + k, &h0);
            parts[j / 8 + 1] = High8(v, sums + k + 8, squares + k + 8, &h1);
            const __m512 h = _mm512_insertf32x8(_mm512_castps256_ps512(h0), h1, 1);
            _mm512_storeu_ps(value + k, h);
            highBits |= static_cast<std::uint64_t>(_mm512_cmp_ps_mask(h, threshold, _CMP_GE_OQ)) << j;
        }
        // Most words' cells fall short of the threshold even at their high end: their low ends are below it too.
        if (highBits != 0) {
            std::uint64_t lowBits = 0;
            for (int g = 0; g < 8; ++g) {
                lowBits |= static_cast<std::uint64_t>(_mm512_cmp_pd_mask(Low8(v, parts[g]), lowThreshold, _CMP_GE_OQ))
                           << (8 * g);
            }
            apartBits = lowBits ^ highBits;
        }
        _mm512_storeu_si512(bounded + 64 * w, _mm512_maskz_mov_epi8(~apartBits, one));
        open[w] = apartBits;
        opened += static_cast<int>(_mm_popcnt_u64(apartBits));
    }
    return opened;
}

#endif

}  // namespace

std::unique_ptr<CrossMeanBlocks> CrossMeanBlocks::For(const ZkImageData& image, const ZkImageData& templ,
                                                      const MatchScorer& scorer, int method, float candidate,
                                                      std::int64_t maxPixels)
{
    if (method != 4 || !scorer.WholeTemplate() || scorer.Count() <= 0 || scorer.Count() >= maxPixels ||
        scorer.Count() > kExactCellLimit) {
        return nullptr;
    }
    std::unique_ptr<FloatRowBlocks> scores = FloatRowBlocks::For(image, templ, scorer, method);
    if (!scores) {
        return nullptr;
    }
    return std::make_unique<CrossMeanBlocks>(image, templ, scorer, candidate, std::move(scores));
}

CrossMeanBlocks::CrossMeanBlocks(const ZkImageData& image, const ZkImageData& templ, const MatchScorer& scorer,
                                 float candidate, std::unique_ptr<FloatRowBlocks> scores)
    : m_scorer(scorer), m_candidate(candidate), m_boxes(image, templ.width, templ.height), m_scores(std::move(scores)),
      m_cost(std::max(1, Width() / kCellsPerBound))
{
    std::int64_t templSum = 0;
    std::int64_t templSquares = 0;
    for (const std::uint8_t t : scorer.Pixels()) {
        templSum += t;
        templSquares += static_cast<std::int64_t>(t) * t;
    }
    m_constants = Make(scorer.Count(), templSum, templSquares);
}

// The bounds of a block, and the cells they leave open at the share they have left so far: on photographs a
// few percent, where a block pays from a dozen cells; on scenes of parts much more, where it pays from
// many more (with the share left out, sparse floods over parts took a fifth longer).
int CrossMeanBlocks::Cost() const
{
    return m_cost;
}

// A row of box sums touches about Cost(y) image pixels, against a template's worth for a cell alone.
int CrossMeanBlocks::RowCost(int y) const
{
    return static_cast<int>(std::min<std::int64_t>(m_boxes.Cost(y) / std::max(m_scorer.Count(), 1), 1 << 30));
}

void CrossMeanBlocks::Bounds(const std::uint32_t* sums, const std::uint32_t* squares, int n, int count,
                             std::int64_t templSum, std::int64_t templSquares, float* lo, float* hi)
{
    Bounds(Make(count, templSum, templSquares), sums, squares, n, lo, hi);
}

void CrossMeanBlocks::Bounds(const Constants& c, const std::uint32_t* sums, const std::uint32_t* squares, int n,
                             float* lo, float* hi)
{
#if defined(__x86_64__) || defined(__i386__)
    if (ActiveVectorLevel() == VectorLevel::Avx512) {
        VectorBounds(c, sums, squares, n, lo, hi);
        return;
    }
#endif
    ScalarBounds(c, sums, squares, n, lo, hi);
}

void CrossMeanBlocks::Bound(const MatchScorer::Position* positions, int n, float* lo, float* hi)
{
    m_cellSums.resize(static_cast<std::size_t>(n));
    m_cellSquares.resize(static_cast<std::size_t>(n));
    const std::uint32_t* sums = nullptr;
    const std::uint32_t* squares = nullptr;
    int y = -1;
    for (int k = 0; k < n; ++k) {
        if (positions[k].y != y) {
            y = positions[k].y;
            m_boxes.Row(y, &sums, &squares);
        }
        m_cellSums[static_cast<std::size_t>(k)] = sums[positions[k].x];
        m_cellSquares[static_cast<std::size_t>(k)] = squares[positions[k].x];
    }
    Bounds(m_constants, m_cellSums.data(), m_cellSquares.data(), n, lo, hi);
}

void CrossMeanBlocks::Decide(int y, int x0, float* value, std::uint8_t* bounded)
{
    DecideMany(y, &x0, 1, value, bounded);
}

// A block that overlaps the one before it decides the shared cells again, as a later block one by one would:
// the earlier block's open cells there leave the list.
void CrossMeanBlocks::DecideMany(int y, const int* x0, int n, float* value, std::uint8_t* bounded)
{
    const int width = Width();
    const std::uint32_t* sums = nullptr;
    const std::uint32_t* squares = nullptr;
    m_boxes.Row(y, &sums, &squares);
    // The open list only grows: sizing it up again each row would zero the cells it takes.
    const std::size_t most = static_cast<std::size_t>(n) * static_cast<std::size_t>(width);
    if (m_open.size() < most) {
        m_open.resize(most);
    }
    std::size_t held = 0;
    for (int b = 0; b < n; ++b) {
        const int start = x0[b];
        while (held > 0 && m_open[held - 1].x >= start) {
            --held;
        }
        std::uint64_t open[FloatRows::kBlockWindows / 64] = {};
        int opened = 0;
#if defined(__x86_64__) || defined(__i386__)
        opened = VectorDecide(m_constants, sums + start, squares + start, m_candidate, value + start, bounded + start,
                              open);
#endif
        m_decided += width;
        m_opened += opened;
        if (opened >= kOpenForRows) {
            m_scores->Decide(y, start, value, bounded);
            continue;
        }
        // Written field by field: a position built whole goes through the stack and stalls its reload.
        MatchScorer::Position* out = m_open.data() + held;
        held += static_cast<std::size_t>(opened);
        for (int w = 0; w < FloatRows::kBlockWindows / 64; ++w) {
            for (std::uint64_t bits = open[w]; bits != 0; bits &= bits - 1) {
                out->x = start + 64 * w + __builtin_ctzll(bits);
                out->y = y;
                ++out;
            }
        }
    }
    // Once the blocks are decided: only the flood asks for the cost, and a division a block showed.
    const std::int64_t share = width * m_opened / std::max<std::int64_t>(m_decided, 1);
    m_cost = std::max(1, width / kCellsPerBound + static_cast<int>(share));
    if (held == 0) {
        return;
    }
    // The exact sums of products: below 2^24 they are the score, above it they bound it within the walk's
    // allowance; what they leave open gets its score.
    m_rest.clear();
    if (!m_scorer.HasBounds()) {
        m_rest.assign(m_open.begin(), m_open.begin() + static_cast<std::ptrdiff_t>(held));
        held = 0;
    }
    if (m_openLow.size() < held) {
        m_openLow.resize(held);
        m_openHigh.resize(held);
    }
    m_scorer.BoundMany(m_open.data(), static_cast<int>(held), m_openLow.data(), m_openHigh.data(), &m_boxes);
    for (std::size_t i = 0; i < held; ++i) {
        const int x = m_open[i].x;
        const float low = m_openLow[i];
        const float high = m_openHigh[i];
        value[x] = high;
        bounded[x] = static_cast<std::uint8_t>(low != high);
        if (low != high && (low >= m_candidate) != (high >= m_candidate)) {
            m_rest.push_back(m_open[i]);
        }
    }
    if (m_rest.empty()) {
        return;
    }
    if (m_openLow.size() < m_rest.size()) {
        m_openLow.resize(m_rest.size());
        m_openHigh.resize(m_rest.size());
    }
    m_scorer.ScoreMany(m_rest.data(), static_cast<int>(m_rest.size()), m_openLow.data());
    for (std::size_t i = 0; i < m_rest.size(); ++i) {
        value[m_rest[i].x] = m_openLow[i];
        bounded[m_rest[i].x] = 0;
    }
}

}  // namespace tremova
