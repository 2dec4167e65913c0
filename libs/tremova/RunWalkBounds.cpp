// Bounds of the 5 and -5 scores from each run's exact sums: the walk's allowance from the partial sums'
// sizes at the runs' ends.
#include "RunWalkBounds.h"

#include "ByteSums.h"
#include "CentredSquares.h"
#include "DotSums.h"
#include "ExactSumBounds.h"
#include "FourTotals.h"
#include "ScoreTerms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Intrinsics.h"

namespace tremova {

namespace {

constexpr int kMaxCount = 65536;  // S < 2^24 (the window mean exact), P and Q below 2^32
constexpr double kDoubleSlack = 1.0 / 1125899906842624.0;  // 2^-50: eight double roundings' worth
// Sums of up to 2^16 non-negative doubles, each formed in a few roundings: within 2^-34 of their values.
constexpr double kSumLift = 1.0 + 1.0 / 17179869184.0;

}  // namespace

RunWalkBounds::RunWalkBounds(const ZkImageData& image, const MatchScorer& scorer, int method)
    : m_scorer(scorer), m_image(image.imageData), m_stride(image.widthStep), m_method(method), m_level(scorer.Level()),
      m_usable((method == 5 || method == -5) && scorer.Count() > 0 && scorer.Count() <= kMaxCount),
      m_dot(DotSumsAvailable() && scorer.Level() == VectorLevel::Avx512), m_count(scorer.Count())
{
}

void RunWalkBounds::Prepare() const
{
    m_prepared = true;
    const std::vector<TemplateRun>& runs = m_scorer.Runs();
    const std::vector<std::uint8_t>& t = m_scorer.Pixels();
    const std::vector<float>& e = m_scorer.Centred();
    if (!m_dot) {
        m_templ16.assign(t.begin(), t.end());
    }
    std::int64_t total = 0;
    for (std::uint8_t v : t) {
        total += v;
    }
    // As ExactSumBounds: the scorer's mean is its float total divided in float. Each square of a float is
    // exact in double, their double sums within 2^-36 of their values. Each e_k = fl(t_k - mean) lies within
    // u |t_k - mean| <= u |e_k| / (1 - u) of t_k - mean, so sqrt(sum eta^2) <= u sqrt(sum e^2) / (1 - u).
    const float mean = static_cast<float>(total) / static_cast<float>(m_count);
    m_mean = mean;
    m_inverseCount = 1.0 / static_cast<double>(m_count);
    constexpr double kSquaresLift = 1.0 + 1.0 / 68719476736.0;  // 2^-36
    double squares = 0.0;
    std::int64_t before = 0;  // template sum and pixels of the runs so far
    int pixels = 0;
    if (m_dot) {
        std::size_t padded = 0;
        for (const TemplateRun& run : runs) {
            padded += (static_cast<std::size_t>(run.length) + 63) / 64 * 64;
        }
        m_shifted.assign(padded, 0);
    }
    std::size_t at = 0;  // where the run's t - 128 start in m_shifted
    for (const TemplateRun& run : runs) {
        const std::size_t start = static_cast<std::size_t>(run.templateStart);
        // Four sums side by side, so the additions do not wait on each other (the eta sums go unused).
        double runSquares = 0.0;
        double etaSquares = 0.0;
        AddCentredSquaresAt(m_level, e.data() + start, t.data() + start, run.length, m_mean, &runSquares, &etaSquares);
        std::int64_t runTotal = 0;
        for (int k = 0; k < run.length; ++k) {
            runTotal += t[start + static_cast<std::size_t>(k)];
        }
        if (m_dot) {
            m_shiftedStart.push_back(static_cast<std::ptrdiff_t>(at));
            FlipTops(t.data() + start, static_cast<std::size_t>(run.length), m_shifted.data() + at);
            at += (static_cast<std::size_t>(run.length) + 63) / 64 * 64;
        }
        before += runTotal;
        squares += runSquares;
        pixels += run.length;
        // T - n mean: an integer less a multiple of the mean, both on the mean's grid and below 2^40.
        const double centred = static_cast<double>(before) - static_cast<double>(pixels) * m_mean;
        m_terms.push_back({centred, runSquares * kSquaresLift, run.length, pixels - run.length});
    }
    m_centredSquaresHigh = squares * kSquaresLift;
    m_etaRoot = std::sqrt(m_centredSquaresHigh) * kUnitRoundoff / (1.0 - kUnitRoundoff) * (1.0 + kDoubleSlack);
    m_templSquares = m_scorer.TemplateSquares();
    m_runSums.resize(3 * runs.size());
    if (m_dot) {
        // The runs' terms by field, padded to whole vectors, for BoundWindow's lanes.
        const std::size_t padded = (runs.size() + 7) / 8 * 8;
        m_runFields.assign(3 * padded, 0.0);
        m_runScratch.assign(7 * padded, 0.0);
        for (std::size_t r = 0; r < runs.size(); ++r) {
            m_runFields[r] = m_terms[r].centredTotal;
            m_runFields[padded + r] = m_terms[r].squaresHigh;
            m_runFields[2 * padded + r] = static_cast<double>(m_terms[r].length);
        }
    }
    m_reach.resize(2 * runs.size());
    m_ends.resize(5 * runs.size());
    int longest = 0;
    for (const TemplateRun& run : runs) {
        longest = std::max(longest, run.length);
    }
    m_walkTerms.resize(2 * static_cast<std::size_t>(longest));
}

#if defined(__x86_64__) || defined(__i386__)

// Each run's P, S and Q by 8-bit dot products: P from t - 128 (unsigned image bytes by signed template
// bytes) plus 128 S, Q from i (i - 128) plus 128 S, i - 128 being i with its top bit flipped, S from i times
// 1. A run's pieces of 64 bytes load under a mask, so nothing past the run is read. A run's three sums reduce
// together (short runs are mostly their reductions).
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"))) void
DotRunSums(const unsigned char* window, const TemplateRun* runs, int runCount, const std::int8_t* shifted,
           const std::ptrdiff_t* shiftedStart, std::int64_t* out)
{
    const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i ones = _mm512_set1_epi8(1);
    const __m512i zero = _mm512_setzero_si512();
    std::int32_t totals[4];
    for (int r = 0; r < runCount; ++r) {
        const unsigned char* p = window + runs[r].imageOffset;
        const std::int8_t* t = shifted + shiftedStart[r];
        __m512i dot = zero;
        __m512i sq = zero;
        __m512i bytes = zero;
        for (int k = 0; k < runs[r].length; k += 64) {
            const int left = runs[r].length - k;
            const __mmask64 mask = left >= 64 ? ~0ull : (1ull << left) - 1;
            const __m512i i = _mm512_maskz_loadu_epi8(mask, p + k);
            dot = _mm512_dpbusd_epi32(dot, i, _mm512_loadu_si512(t + k));
            sq = _mm512_dpbusd_epi32(sq, i, _mm512_xor_si512(i, flip));
            bytes = _mm512_dpbusd_epi32(bytes, i, ones);
        }
        FourTotalsAvx512(dot, sq, bytes, bytes, totals);
        const std::int64_t s = totals[2];
        out[3 * r] = totals[0] + 128 * s;
        out[3 * r + 1] = s;
        out[3 * r + 2] = totals[1] + 128 * s;
    }
}

// BoundWindow's steps of each run alone, eight runs at a time: from the runs' prefix sums of P and S, their
// own S and Q (scratch fields 0 to 3, each `padded` long) and the runs' terms (fields: centred total, squares
// high, length), each run's end size, D_r high and its terms' size (scratch fields 4, 5, 6).
__attribute__((target("avx512f,avx512dq"))) void RunEndsAvx512(double* scratch, const double* fields, std::size_t padded,
                                                              double mean, double m, double g, double termGrowth)
{
    const __m512d templMean = _mm512_set1_pd(mean);
    const __m512d windowMean = _mm512_set1_pd(m);
    const __m512d twiceMean = _mm512_set1_pd(2.0 * m);
    const __m512d slack = _mm512_set1_pd(kDoubleSlack);
    const __m512d allowance = _mm512_set1_pd(g);
    const __m512d growth = _mm512_set1_pd(termGrowth);
    const __m512d zero = _mm512_setzero_pd();
    for (std::size_t r = 0; r < padded; r += 8) {
        const __m512d pd = _mm512_loadu_pd(scratch + r);
        const __m512d prefixSum = _mm512_loadu_pd(scratch + padded + r);
        const __m512d sd = _mm512_loadu_pd(scratch + 2 * padded + r);
        const __m512d qd = _mm512_loadu_pd(scratch + 3 * padded + r);
        const __m512d centredTotal = _mm512_loadu_pd(fields + r);
        const __m512d squaresHigh = _mm512_loadu_pd(fields + padded + r);
        const __m512d length = _mm512_loadu_pd(fields + 2 * padded + r);
        const __m512d a = _mm512_mul_pd(templMean, prefixSum);
        const __m512d b = _mm512_mul_pd(windowMean, centredTotal);
        const __m512d sizes = _mm512_add_pd(_mm512_add_pd(pd, _mm512_abs_pd(a)), _mm512_abs_pd(b));
        const __m512d gap = _mm512_abs_pd(_mm512_sub_pd(_mm512_sub_pd(pd, a), b));
        const __m512d end = _mm512_add_pd(_mm512_add_pd(gap, _mm512_mul_pd(slack, sizes)), allowance);
        const __m512d twiceMs = _mm512_mul_pd(twiceMean, sd);
        const __m512d mm = _mm512_mul_pd(_mm512_mul_pd(length, windowMean), windowMean);
        const __m512d centre = _mm512_add_pd(_mm512_sub_pd(qd, twiceMs), mm);
        const __m512d spreadSlack = _mm512_mul_pd(slack, _mm512_add_pd(_mm512_add_pd(qd, twiceMs), mm));
        // max(centre, 0) as std::max takes it: centre unless below 0.
        const __m512d runSpread = _mm512_add_pd(_mm512_max_pd(zero, centre), spreadSlack);
        const __m512d runTerms = _mm512_mul_pd(_mm512_sqrt_pd(_mm512_mul_pd(runSpread, squaresHigh)), growth);
        _mm512_storeu_pd(scratch + 4 * padded + r, end);
        _mm512_storeu_pd(scratch + 5 * padded + r, runSpread);
        _mm512_storeu_pd(scratch + 6 * padded + r, runTerms);
    }
}

#endif

void RunWalkBounds::RunSums(const unsigned char* window) const
{
    const std::vector<TemplateRun>& runs = m_scorer.Runs();
#if defined(__x86_64__) || defined(__i386__)
    if (m_dot) {
        DotRunSums(window, runs.data(), static_cast<int>(runs.size()), m_shifted.data(), m_shiftedStart.data(),
                   m_runSums.data());
        return;
    }
#endif
    for (std::size_t r = 0; r < runs.size(); ++r) {
        std::uint32_t p = 0;
        std::uint32_t q = 0;
        ExactTermSums(ExactTerms::Products, true, m_templ16.data(), window, &runs[r], 1, m_level, &p, &q);
        m_runSums[3 * r] = p;
        m_runSums[3 * r + 1] = SumBytes(window + runs[r].imageOffset, runs[r].length);
        m_runSums[3 * r + 2] = q;
    }
}

void RunWalkBounds::Bound(const Position* positions, int n, float* lo, float* hi) const
{
    if (!m_prepared) {
        Prepare();
    }
    for (int k = 0; k < n; ++k) {
        BoundWindow(m_image + static_cast<std::ptrdiff_t>(positions[k].y) * m_stride + positions[k].x, lo + k, hi + k);
    }
}

// A walk's roundings from the sizes its sums reach in each run (m_reach[2 r + which], scaled by growth, plus
// the roundings' own total `off`): a sum below 2^(E + 1) rounds by at most 2^(E - 24), up to half of u times
// the size. The smaller of this and off.
double RunWalkBounds::ByBinades(int which, double off, double growth, std::size_t first) const
{
    double total = 0.0;
    for (std::size_t r = first; r < m_terms.size(); ++r) {
        const double size = (m_reach[2 * r + static_cast<std::size_t>(which)] * growth + off) * kSumLift * kSumLift;
        total += static_cast<double>(m_terms[r].length) * BinadeFloor(size);  // the size positive and normal
    }
    return std::min(off, total * kUnitRoundoff * kSumLift);
}

// The walk takes m = fl(S / N), d_k = fl(i_k - m) and adds fl(d_k e_k) (for -5 also fl(d_k d_k)) run by run.
// Let T_k be the exact sum of the first k float terms and F_k the walk's sum. Each addition forms
// fl(F_(k-1) + term_k), off by at most u |F_(k-1) + term_k| <= u (|T_k| + W), W the total of the walk's
// roundings: so W (1 - N u) <= u sum |T_k|. Within a run, |T_k| is at most the run's start or end value plus
// the run's terms between, so the run adds at most its length times the mean of the two ends plus half the
// run's sum of |term| (min(a, b) <= (a + b) / 2). A run's end is the real covariance of the runs so far,
// r_j = P_j - mean S_j - m (T_j - n_j mean), off by the terms' own roundings and the eta sum, which
// ExactSumBounds bounds for the whole window (G below, also a bound for every partial sum: Cauchy-Schwarz
// over fewer pixels gives less). A run's sum of |term| is at most (1 + u)^2 sqrt(D_r sum_r e^2). For -5 the
// squares' walk has non-negative terms, so its partial sums grow: a run adds at most its length times the
// squares' sum at its end, (1 + u)^3 D_(<= r).
void RunWalkBounds::BoundWindow(const unsigned char* window, float* lo, float* hi) const
{
    const std::size_t runCount = m_terms.size();
    RunSums(window);
    m_summed = window;
    std::int64_t sum = 0;
    std::int64_t squares = 0;
    std::int64_t products = 0;
    for (std::size_t r = 0; r < runCount; ++r) {
        products += m_runSums[3 * r];
        sum += m_runSums[3 * r + 1];
        squares += m_runSums[3 * r + 2];
    }
    const std::int64_t n = m_count;
    const std::int64_t spread = n * squares - sum * sum;  // N Q - S^2 < 2^53
    if (spread == 0 || m_centredSquaresHigh == 0.0) {
        *lo = *hi = 0.0f;  // every product is +-0 and the walk stays +0 (ExactSumBounds::CentredBounds)
        return;
    }
    const double u = kUnitRoundoff;
    const float mf = static_cast<float>(sum) / static_cast<float>(m_count);
    const double m = mf;
    const double count = static_cast<double>(n);
    // D = sum (i_k - m)^2 between base and high (ExactSumBounds::CentredBounds).
    const double mu = static_cast<double>(sum) * m_inverseCount;
    const double off = std::fabs(mu - m) + mu * kDoubleSlack;
    const double base = static_cast<double>(spread) * m_inverseCount;
    const double high = (base + count * off * off) * (1.0 + kDoubleSlack);
    const double rootD = std::sqrt(high);
    const double g = ((2.0 * u + u * u) * std::sqrt(high * m_centredSquaresHigh) + m_etaRoot * rootD) * (1.0 + 4.0 * kDoubleSlack);
    const double termGrowth = (1.0 + u) * (1.0 + u) * (1.0 + kDoubleSlack);
    const double squareGrowth = (1.0 + u) * (1.0 + u) * (1.0 + u) * (1.0 + kDoubleSlack);
    double walk = 0.0;         // sum |T_k| bounded run by run
    double squaresWalk = 0.0;  // the same for the squares' walk
    double endBefore = 0.0;    // |T| at the last run's end (0 before the first term)
    double squaresSoFar = 0.0;
    std::int64_t runProducts = 0;
    std::int64_t runSum = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (m_dot) {
        // Each run's own steps in double lanes, the same operations in the same order; the sums along the
        // runs after them, in run order.
        const std::size_t padded = (runCount + 7) / 8 * 8;
        double* const scratch = m_runScratch.data();
        for (std::size_t r = 0; r < runCount; ++r) {
            runProducts += m_runSums[3 * r];
            runSum += m_runSums[3 * r + 1];
            scratch[r] = static_cast<double>(runProducts);
            scratch[padded + r] = static_cast<double>(runSum);
            scratch[2 * padded + r] = static_cast<double>(m_runSums[3 * r + 1]);
            scratch[3 * padded + r] = static_cast<double>(m_runSums[3 * r + 2]);
        }
        RunEndsAvx512(scratch, m_runFields.data(), padded, m_mean, m, g, termGrowth);
        for (std::size_t r = 0; r < runCount; ++r) {
            const double end = scratch[4 * padded + r];
            const double runSpread = scratch[5 * padded + r];
            const double reach = 0.5 * (endBefore + end + scratch[6 * padded + r]);
            walk += static_cast<double>(m_terms[r].length) * reach;
            squaresSoFar += runSpread;
            squaresWalk += static_cast<double>(m_terms[r].length) * squaresSoFar;
            m_reach[2 * r] = reach;
            m_reach[2 * r + 1] = squaresSoFar;
            endBefore = end;
        }
    }
#endif
    for (std::size_t r = 0; r < (m_dot ? 0 : runCount); ++r) {
        const std::int64_t p = m_runSums[3 * r];
        const std::int64_t s = m_runSums[3 * r + 1];
        const std::int64_t q = m_runSums[3 * r + 2];
        runProducts += p;
        runSum += s;
        const RunTerms& terms = m_terms[r];
        const double a = m_mean * static_cast<double>(runSum);
        const double b = m * terms.centredTotal;
        const double pd = static_cast<double>(runProducts);
        const double end = std::fabs((pd - a) - b) + kDoubleSlack * (pd + std::fabs(a) + std::fabs(b)) + g;
        // D_r = Q_r - 2 m S_r + n_r m^2, each step within 2^-53 of the sizes it meets.
        const double sd = static_cast<double>(s);
        const double qd = static_cast<double>(q);
        const double mm = static_cast<double>(terms.length) * m * m;
        const double runSpread = std::max((qd - 2.0 * m * sd) + mm, 0.0) + kDoubleSlack * (qd + 2.0 * m * sd + mm);
        const double runTerms = std::sqrt(runSpread * terms.squaresHigh) * termGrowth;
        const double reach = 0.5 * (endBefore + end + runTerms);
        walk += static_cast<double>(terms.length) * reach;
        squaresSoFar += runSpread;
        squaresWalk += static_cast<double>(terms.length) * squaresSoFar;
        m_reach[2 * r] = reach;
        m_reach[2 * r + 1] = squaresSoFar;
        endBefore = end;
    }
    const double shrink = 1.0 - count * u;
    const double walkOff = ByBinades(0, u * walk * kSumLift * kSumLift / shrink, 1.0);
    const double a = m_mean * static_cast<double>(sum);
    const double b = m * m_terms.back().centredTotal;
    const double p = static_cast<double>(products);
    const double r = (p - a) - b;
    const double allowance = g + walkOff + kDoubleSlack * (p + std::fabs(a) + std::fabs(b));
    const double firstLow = (r - allowance) - kDoubleSlack * (std::fabs(r) + allowance);
    const double firstHigh = (r + allowance) + kDoubleSlack * (std::fabs(r) + allowance);
    if (m_method == 5) {
        *lo = FloatBelow(firstLow);
        *hi = FloatAbove(firstHigh);
        return;
    }
    // -5: the squares' float sum within (1 +- u)^3 of D and the walk's roundings; then fl(sqrt(fl(Fdd x
    // sum e^2))) and fl(F / root), 0 where the root is at most 1e-9 (ExactSumBounds::CentredBounds).
    const double squaresOff = ByBinades(1, u * squaresWalk * squareGrowth * kSumLift * kSumLift / shrink, squareGrowth);
    const double lowSquares = base * (1.0 - kDoubleSlack) * (1.0 - u) * (1.0 - u) * (1.0 - u) - squaresOff;
    const double highSquares = std::max(high, squaresSoFar * kSumLift) * squareGrowth + squaresOff;
    const double templ = m_templSquares;
    const double rootLow = lowSquares > 0.0
                               ? std::sqrt(lowSquares * templ * (1.0 - u)) * (1.0 - u) * (1.0 - 4.0 * kDoubleSlack)
                               : 0.0;
    const double rootHigh = std::sqrt(highSquares * templ * (1.0 + u)) * (1.0 + u) * (1.0 + 4.0 * kDoubleSlack);
    ExactSumBounds::QuotientBounds(firstLow, firstHigh, rootLow, rootHigh, lo, hi);
}

void RunWalkBounds::Walk(const Position* positions, int n, float threshold, float* lo, float* hi) const
{
    if (!m_prepared) {
        Prepare();
    }
    for (int k = 0; k < n; ++k) {
        WalkWindow(m_image + static_cast<std::ptrdiff_t>(positions[k].y) * m_stride + positions[k].x, threshold, lo + k,
                   hi + k);
    }
}

// After the walk's first K terms, F its float sum: the rest adds the terms of the runs after K and their
// roundings. The terms total r_N - r_K within g (the same Cauchy-Schwarz sum over fewer pixels), and the
// walk's sum after each later term is F plus the terms since K plus the later roundings W', so, as in
// BoundWindow, W' (1 - N' u) <= u sum |F + T_k - T_K| over the N' later terms, each run adding at most its
// length times the mean of its ends' sizes plus half its sum of |term|. The squares' walk (-5) goes on from
// its float sum G by later terms within (1 +- u)^3 of each run's D_r.
void RunWalkBounds::WalkWindow(const unsigned char* window, float threshold, float* lo, float* hi) const
{
    const std::vector<TemplateRun>& runs = m_scorer.Runs();
    const int runCount = static_cast<int>(runs.size());
    if (window != m_summed) {  // a window the bounds have just taken keeps its sums
        RunSums(window);
        m_summed = window;
    }
    std::int64_t sum = 0;
    std::int64_t squares = 0;
    for (int r = 0; r < runCount; ++r) {
        sum += m_runSums[3 * static_cast<std::size_t>(r) + 1];
        squares += m_runSums[3 * static_cast<std::size_t>(r) + 2];
    }
    const std::int64_t spread = static_cast<std::int64_t>(m_count) * squares - sum * sum;
    if (spread == 0 || m_centredSquaresHigh == 0.0) {
        *lo = *hi = 0.0f;  // as BoundWindow
        return;
    }
    const double u = kUnitRoundoff;
    const float mean = static_cast<float>(sum) / static_cast<float>(m_count);  // the scorer's window mean
    const double m = mean;
    const double count = static_cast<double>(m_count);
    const double mu = static_cast<double>(sum) * m_inverseCount;
    const double off = std::fabs(mu - m) + mu * kDoubleSlack;
    const double high = (static_cast<double>(spread) * m_inverseCount + count * off * off) * (1.0 + kDoubleSlack);
    const double g = ((2.0 * u + u * u) * std::sqrt(high * m_centredSquaresHigh) + m_etaRoot * std::sqrt(high)) *
                     (1.0 + 4.0 * kDoubleSlack);
    const double termGrowth = (1.0 + u) * (1.0 + u) * (1.0 + kDoubleSlack);
    const double squareGrowth = (1.0 + u) * (1.0 + u) * (1.0 + u) * (1.0 + kDoubleSlack);
    const double squareShrink = (1.0 - u) * (1.0 - u) * (1.0 - u) * (1.0 - kDoubleSlack);
    std::int64_t runProducts = 0;
    std::int64_t runSum = 0;
    for (int r = 0; r < runCount; ++r) {
        const std::size_t at = 3 * static_cast<std::size_t>(r);
        runProducts += m_runSums[at];
        runSum += m_runSums[at + 1];
        const RunTerms& terms = m_terms[static_cast<std::size_t>(r)];
        const double a = m_mean * static_cast<double>(runSum);
        const double b = m * terms.centredTotal;
        const double pd = static_cast<double>(runProducts);
        const double end = (pd - a) - b;
        const double sd = static_cast<double>(m_runSums[at + 1]);
        const double qd = static_cast<double>(m_runSums[at + 2]);
        const double mm = static_cast<double>(terms.length) * m * m;
        const double centre = (qd - 2.0 * m * sd) + mm;
        const double slack = kDoubleSlack * (qd + 2.0 * m * sd + mm);
        const double runSpread = std::max(centre, 0.0) + slack;
        double* out = m_ends.data() + 5 * static_cast<std::size_t>(r);
        out[0] = end;
        out[1] = kDoubleSlack * (pd + std::fabs(a) + std::fabs(b) + std::fabs(end));
        out[2] = runSpread;
        out[3] = std::max(centre - slack, 0.0);
        out[4] = std::sqrt(runSpread * terms.squaresHigh) * termGrowth;
    }
    const bool correlation = m_method == -5;
    // The first look after a quarter of the runs; the rest's bounds narrow about as the runs left shrink, so
    // the next look waits until they could have narrowed enough to decide.
    int nextCheck = runCount / 4;
    const int leastStep = std::max(1, runCount / 32);
    const std::vector<float>& e = m_scorer.Centred();
    float sumDe = 0.0f;
    float sumDd = 0.0f;
    for (int r = 0; r < runCount; ++r) {
        const TemplateRun& run = runs[static_cast<std::size_t>(r)];
        const float* er = e.data() + run.templateStart;
        const unsigned char* p = window + run.imageOffset;
        // The scorer's walk, addition for addition: the run's terms first, side by side in the vector lanes,
        // then their sums in order, which wait only on the additions.
        float* const de = m_walkTerms.data();
        float* const dd = de + run.length;
        if (correlation) {
            for (int k = 0; k < run.length; ++k) {
                const float d = static_cast<float>(p[k]) - mean;
                dd[k] = d * d;
                de[k] = d * er[k];
            }
            for (int k = 0; k < run.length; ++k) {
                sumDd += dd[k];
                sumDe += de[k];
            }
        } else {
            for (int k = 0; k < run.length; ++k) {
                de[k] = (static_cast<float>(p[k]) - mean) * er[k];
            }
            for (int k = 0; k < run.length; ++k) {
                sumDe += de[k];
            }
        }
        if (r + 1 >= runCount || r < nextCheck) {
            continue;
        }
        const double f = sumDe;
        const double* here = m_ends.data() + 5 * static_cast<std::size_t>(r);
        const double fixed = g + here[1] + kDoubleSlack * std::fabs(f);
        double walk = 0.0;
        double squaresWalk = 0.0;
        double endBefore = std::fabs(f);
        double squaresHigh = 0.0;
        double squaresLow = 0.0;
        int later = 0;
        for (int l = r + 1; l < runCount; ++l) {
            const double* ends = m_ends.data() + 5 * static_cast<std::size_t>(l);
            const double length = static_cast<double>(m_terms[static_cast<std::size_t>(l)].length);
            const double endSize = std::fabs(f + (ends[0] - here[0])) + ends[1] + fixed;
            const double reach = 0.5 * (endBefore + endSize + ends[4]);
            walk += length * reach;
            endBefore = endSize;
            squaresHigh += ends[2];
            squaresLow += ends[3];
            const double squaresReach = static_cast<double>(sumDd) + squaresHigh * kSumLift * squareGrowth;
            squaresWalk += length * squaresReach;
            m_reach[2 * static_cast<std::size_t>(l)] = reach;
            m_reach[2 * static_cast<std::size_t>(l) + 1] = squaresReach;
            later += m_terms[static_cast<std::size_t>(l)].length;
        }
        const double shrink = 1.0 - static_cast<double>(later) * u;
        const std::size_t next = static_cast<std::size_t>(r) + 1;
        const double walkOff = ByBinades(0, u * walk * kSumLift * kSumLift / shrink, 1.0, next);
        const double* last = m_ends.data() + 5 * static_cast<std::size_t>(runCount - 1);
        const double centre = f + (last[0] - here[0]);
        const double allowance = fixed + last[1] + walkOff;
        const double firstLow = (centre - allowance) - kDoubleSlack * (std::fabs(centre) + allowance);
        const double firstHigh = (centre + allowance) + kDoubleSlack * (std::fabs(centre) + allowance);
        float low = 0.0f;
        float top = 0.0f;
        if (!correlation) {
            low = FloatBelow(firstLow);
            top = FloatAbove(firstHigh);
        } else {
            const double squaresOff = ByBinades(1, u * squaresWalk * kSumLift * kSumLift / shrink, 1.0, next);
            const double dd = sumDd;
            const double lowSquares = (dd + squaresLow * squareShrink / kSumLift - squaresOff) * (1.0 - kDoubleSlack);
            const double highSquares = (dd + squaresHigh * kSumLift * squareGrowth + squaresOff) * (1.0 + kDoubleSlack);
            const double templ = m_templSquares;
            const double rootLow = lowSquares > 0.0
                                       ? std::sqrt(lowSquares * templ * (1.0 - u)) * (1.0 - u) * (1.0 - 4.0 * kDoubleSlack)
                                       : 0.0;
            const double rootHigh = std::sqrt(highSquares * templ * (1.0 + u)) * (1.0 + u) * (1.0 + 4.0 * kDoubleSlack);
            ExactSumBounds::QuotientBounds(firstLow, firstHigh, rootLow, rootHigh, &low, &top);
        }
        if (low >= threshold || top < threshold) {
            *lo = low;
            *hi = top;
            return;
        }
        const double halfWidth = 0.5 * (static_cast<double>(top) - static_cast<double>(low));
        const double distance = std::fabs(0.5 * (static_cast<double>(top) + static_cast<double>(low)) - threshold);
        const double left = static_cast<double>(runCount - 1 - r);
        const double wait = halfWidth > 0.0 ? left * (1.0 - std::min(distance / halfWidth, 1.0)) : left;
        nextCheck = r + std::max(leastStep, static_cast<int>(wait));
    }
    if (correlation) {
        // The scorer's finish (MatchScorer::FinishScore for -5).
        const float root = std::sqrt(sumDd * m_templSquares);
        *lo = *hi = static_cast<double>(root) <= 1e-9 ? 0.0f : sumDe / root;
    } else {
        *lo = *hi = sumDe;
    }
}

}  // namespace tremova
