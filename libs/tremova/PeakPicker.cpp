// Best-cell and peak-per-region picking over integer and single-precision score matrices.
#include "PeakPicker.h"

#include "MatchMethods.h"
#include "RegionLabeller.h"
#include "RowBestWide.h"
#include "VectorLevel.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tremova {

namespace {

constexpr int kMaxRegions = 512;

// More regions than kMaxRegions: keeps the best ones by peak score, ties at the last place going to the
// earlier region in the labeller's order, and leaves the kept ones in that order. Taking the first
// regions the labeller meets instead could drop a perfect match found late in the scan.
void KeepBestRegions(std::vector<MatchResult>& candidates, const Direction& direction)
{
    if (candidates.size() <= static_cast<std::size_t>(kMaxRegions)) {
        return;
    }
    std::vector<std::size_t> order(candidates.size());
    for (std::size_t j = 0; j < order.size(); ++j) {
        order[j] = j;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return direction.Better(candidates[a].score, candidates[b].score);
    });
    order.resize(kMaxRegions);
    std::sort(order.begin(), order.end());
    std::vector<MatchResult> kept;
    kept.reserve(order.size());
    for (std::size_t j : order) {
        kept.push_back(candidates[j]);
    }
    candidates.swap(kept);
}

// A value equal to the best of the row's scored cells (the identity where none is): a pass without
// branches, which the compiler vectorises for counts (the scored flag picks by bit mask, the direction is
// chosen outside the loops); floats take SSE2's min and max, whose choice between equal values does not
// matter because the caller looks the value up by equality.
template <typename T> T RowBest(const T* row, const std::uint8_t* scored, int n, bool lower)
{
    static_assert(std::is_unsigned<T>::value, "the bit-mask pick needs an unsigned count");
    const T none = lower ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
    T best = none;
    if (lower) {
        for (int x = 0; x < n; ++x) {
            const T take = static_cast<T>(0) - static_cast<T>(scored[x] != 0);
            const T v = (row[x] & take) | (none & ~take);
            best = v < best ? v : best;
        }
    } else {
        for (int x = 0; x < n; ++x) {
            const T take = static_cast<T>(0) - static_cast<T>(scored[x] != 0);
            const T v = (row[x] & take) | (none & ~take);
            best = v > best ? v : best;
        }
    }
    return best;
}

#if defined(__SSE2__)
// All ones in each 32-bit lane whose scored mark (of four) is set.
__m128i ScoredLanes(const std::uint8_t* scored)
{
    std::uint32_t four = 0;
    std::memcpy(&four, scored, sizeof four);
    const __m128i flags = _mm_cvtsi32_si128(static_cast<int>(four));
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(flags, flags), _mm_unpacklo_epi8(flags, flags));
    return _mm_cmpgt_epi32(wide, _mm_setzero_si128());
}

template <> float RowBest<float>(const float* row, const std::uint8_t* scored, int n, bool lower)
{
    const float none = lower ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    __m128 best = _mm_set1_ps(none);
    const __m128 fill = _mm_set1_ps(none);
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128 take = _mm_castsi128_ps(ScoredLanes(scored + x));
        const __m128 v = _mm_or_ps(_mm_and_ps(take, _mm_loadu_ps(row + x)), _mm_andnot_ps(take, fill));
        best = lower ? _mm_min_ps(best, v) : _mm_max_ps(best, v);
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, best);
    float result = none;
    for (float lane : lanes) {
        result = lower ? (lane < result ? lane : result) : (lane > result ? lane : result);
    }
    for (; x < n; ++x) {
        if (scored[x] && (lower ? row[x] < result : row[x] > result)) {
            result = row[x];
        }
    }
    return result;
}
#endif

#if defined(__SSE2__)
// Counts: SSE2 compares signed lanes only, so both sides have their top bit flipped first.
template <>
std::uint32_t RowBest<std::uint32_t>(const std::uint32_t* row, const std::uint8_t* scored, int n, bool lower)
{
    const std::uint32_t none = lower ? std::numeric_limits<std::uint32_t>::max() : 0;
    const __m128i flip = _mm_set1_epi32(static_cast<int>(0x80000000u));
    const __m128i fill = _mm_set1_epi32(static_cast<int>(none ^ 0x80000000u));
    __m128i best = fill;
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i take = ScoredLanes(scored + x);
        const __m128i value = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), flip);
        const __m128i v = _mm_or_si128(_mm_and_si128(take, value), _mm_andnot_si128(take, fill));
        const __m128i better = lower ? _mm_cmpgt_epi32(best, v) : _mm_cmpgt_epi32(v, best);
        best = _mm_or_si128(_mm_and_si128(better, v), _mm_andnot_si128(better, best));
    }
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(best, flip));
    std::uint32_t result = none;
    for (std::uint32_t lane : lanes) {
        result = lower ? std::min(lane, result) : std::max(lane, result);
    }
    for (; x < n; ++x) {
        if (scored[x] && (lower ? row[x] < result : row[x] > result)) {
            result = row[x];
        }
    }
    return result;
}
#endif

// The first scored cell in row-major order holding the best value: row by row, the row's best first,
// then its first cell holding it where it beats the rows before.
template <typename T>
int PickBestCell(const ScoreMatrix<T>& matrix, const Direction& direction, T accept, MatchResult* results,
                 const RowCeilings<T>* ceilings)
{
    bool found = false;
    int bestX = 0;
    int bestY = 0;
    T best = matrix.Worst();
    const bool lower = direction.Better(T(0), T(1));
    const bool wide = ActiveVectorLevel() == VectorLevel::Avx512;
    const int width = matrix.Width();
    for (int y = 0; y < matrix.Height(); ++y) {
        const bool cannotHold = ceilings && direction.Better(ceilings->floor, ceilings->ceiling[static_cast<std::size_t>(y)]);
        if (!matrix.RowScored(y) || cannotHold) {
            continue;
        }
        const T* row = matrix.Row(y);
        const std::uint8_t* scored = matrix.ScoredRow(y);
        const T rowBest = wide ? RowBestAvx512(row, scored, width, lower) : RowBest(row, scored, width, lower);
        if (found && !direction.Better(rowBest, best)) {
            continue;
        }
        for (int x = 0; x < width; ++x) {
            if (scored[x] && row[x] == rowBest) {
                found = true;
                best = row[x];
                bestX = x;
                bestY = y;
                break;
            }
        }
    }
    if (!found || !direction.Passes(best, accept)) {
        return 0;
    }
    results[0] = {static_cast<double>(bestX), static_cast<double>(bestY), static_cast<double>(best)};
    return 1;
}

template <typename T>
int PickPeaksByBlobs(const ScoreMatrix<T>& matrix, const Direction& direction, T accept,
                     MatchResult* results, int capacity)
{
    std::vector<std::uint8_t> good(static_cast<std::size_t>(matrix.Width()) * matrix.Height(), 0);
    std::size_t i = 0;
    for (int y = 0; y < matrix.Height(); ++y) {
        for (int x = 0; x < matrix.Width(); ++x, ++i) {
            good[i] = matrix.Scored(x, y) && direction.Passes(matrix.At(x, y), accept);
        }
    }
    const RegionLabeller labeller(good, matrix.Width(), matrix.Height());
    std::vector<MatchResult> candidates;
    candidates.reserve(static_cast<std::size_t>(labeller.Count()));
    for (int j = 0; j < labeller.Count(); ++j) {
        const RegionPixel* pixels = labeller.Pixels(j);
        RegionPixel peak = pixels[0];
        T best = matrix.At(peak.x, peak.y);
        for (std::size_t k = 1; k < labeller.Size(j); ++k) {
            const T value = matrix.At(pixels[k].x, pixels[k].y);
            if (direction.Better(value, best)) {
                best = value;
                peak = pixels[k];
            }
        }
        candidates.push_back({static_cast<double>(peak.x), static_cast<double>(peak.y), static_cast<double>(best)});
    }
    KeepBestRegions(candidates, direction);
    const int n = static_cast<int>(candidates.size());
    // Exchange sort, best first; among equal scores the labeller's order decides.
    for (int j = 0; j < n; ++j) {
        for (int k = j + 1; k < n; ++k) {
            if (direction.Better(candidates[k].score, candidates[j].score)) {
                std::swap(candidates[j], candidates[k]);
            }
        }
    }
    const int count = std::min(n, capacity);
    std::copy(candidates.begin(), candidates.begin() + count, results);
    return count;
}

template <typename T>
int Pick(const ScoreMatrix<T>& matrix, int method, T accept, MatchResult* results, int capacity,
         const RowCeilings<T>* ceilings)
{
    const Direction direction(method);
    if (capacity <= 1) {
        return PickBestCell(matrix, direction, accept, results, ceilings);
    }
    return PickPeaksByBlobs(matrix, direction, accept, results, capacity);
}

}  // namespace

int PickPeaks(const ScoreMatrix<std::uint32_t>& matrix, int method, std::uint32_t accept,
              MatchResult* results, int capacity, const RowCeilings<std::uint32_t>* ceilings)
{
    return Pick(matrix, method, accept, results, capacity, ceilings);
}

int PickPeaks(const ScoreMatrix<float>& matrix, int method, float accept, MatchResult* results, int capacity,
              const RowCeilings<float>* ceilings)
{
    return Pick(matrix, method, accept, results, capacity, ceilings);
}

}  // namespace tremova
