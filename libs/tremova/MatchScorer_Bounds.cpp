// Bounds of the single-precision scores of methods 3, 4 and -4 from exact integer sums.
#include "MatchScorer.h"

#include "ByteSums.h"
#include "DotSums.h"
#include "ScoreTerms.h"

#include <cmath>
#include <limits>

namespace tremova {

namespace {

constexpr double kUnitRoundoff = 1.0 / 16777216.0;  // 2^-24: one rounding to float moves a value by at most this, relatively

// Floats just below and above a double: the conversion rounds to nearest, one step outward makes it safe.
float FloatBelow(double value)
{
    const float f = static_cast<float>(value);
    return static_cast<double>(f) > value ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

float FloatAbove(double value)
{
    const float f = static_cast<float>(value);
    return static_cast<double>(f) < value ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

}  // namespace

// A pixel's XOR is at most the OR of its two bytes, its difference at most 255; the single-precision sums
// of squared differences at most the largest sum within gamma; cross-correlations are at least 0, their
// normalised form at least -1.
bool MatchScorer::ScoresPass(std::uint32_t threshold) const
{
    const std::uint64_t term = (m_method == 1 || m_method == -1) ? m_imageBits : 255u;
    return term * static_cast<std::uint64_t>(m_count) <= threshold;
}

bool MatchScorer::ScoresPass(float threshold) const
{
    switch (m_method) {
    case 3: {
        const double nu = static_cast<double>(m_count) * kUnitRoundoff;
        return nu < 0.5 && static_cast<double>(threshold) >= 65025.0 * m_count * (1.0 + nu / (1.0 - nu)) * (1.0 + 1e-12);
    }
    case 4: return threshold <= 0.0f;
    case -4: return threshold <= -1.0f;
    default: return false;
    }
}

// Without the dot-product instruction the integer sums of 4 and -4 cost about what the row kernels'
// ordered sums do, so only 3 takes bounds there (its row-sum bounds settle most cells first).
bool MatchScorer::HasBounds() const
{
    return (m_method == 3 || ((m_method == 4 || m_method == -4) && m_dot)) && m_count <= kExactCellLimit;
}

void MatchScorer::BoundMany(const Position* positions, int n, float* lo, float* hi) const
{
    if (m_dot) {
        const bool squares = m_method != 4;
        for (int i = 0; i < n; ++i) {
            const DotTotals sums = DotSums(m_shifted.data(), Window(positions[i].x, positions[i].y), m_runs.data(),
                                           static_cast<int>(m_runs.size()), squares);
            const std::int64_t first = m_method == 3 ? m_sumTemplSq - 2 * sums.products + sums.squares : sums.products;
            BoundScore(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(sums.squares), lo + i, hi + i);
        }
        return;
    }
    const ExactTerms terms = m_method == 3 ? ExactTerms::SquaredDifferences : ExactTerms::Products;
    const bool squares = m_method == -4;
    const int runCount = static_cast<int>(m_runs.size());
    for (int i = 0; i < n; ++i) {
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        ExactTermSums(terms, squares, m_templ16.data(), Window(positions[i].x, positions[i].y), m_runs.data(), runCount,
                      m_level, &first, &second);
        BoundScore(first, second, lo + i, hi + i);
    }
}

// Every term is a non-negative integer, so each partial sum of the walk lies below the exact total S and
// each of its m_count additions moves the float sum by at most 2^-24 of S: the float sum lies within
// S x gamma of S, gamma = n u / (1 - n u). Below 2^24 no addition rounds and the sums are the score's.
void MatchScorer::BoundScore(std::uint32_t first, std::uint32_t second, float* lo, float* hi) const
{
    if (first < kExactFloatLimit && (m_method != -4 || second < kExactFloatLimit)) {
        *lo = *hi = FinishScore(static_cast<float>(first), static_cast<float>(second));
        return;
    }
    const double nu = static_cast<double>(m_count) * kUnitRoundoff;
    const double gamma = nu / (1.0 - nu);
    if (m_method != -4) {
        *lo = FloatBelow(static_cast<double>(first) * (1.0 - gamma));
        *hi = FloatAbove(static_cast<double>(first) * (1.0 + gamma));
        return;
    }
    if (second == 0 || m_sumTemplSqFloat == 0.0f) {
        *lo = *hi = -1.0f;  // the root is 0, as the ordered sums give it
        return;
    }
    // Two sums within gamma, then a product, a root and a division, each rounded once: relatively at
    // most 1.5 gamma + 2.5 u, and a margin over the second-order terms.
    const double score = static_cast<double>(first) /
                         std::sqrt(static_cast<double>(second) * static_cast<double>(m_sumTemplSqFloat));
    const double spread = 2.0 * gamma + 16.0 * kUnitRoundoff;
    *lo = FloatBelow(score * (1.0 - spread));
    *hi = FloatAbove(score * (1.0 + spread));
}

}  // namespace tremova
