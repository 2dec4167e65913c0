// Best-cell and peak-per-region picking over integer and single-precision score matrices.
#include "PeakPicker.h"

#include "MatchMethods.h"
#include "RegionLabeller.h"

#include <algorithm>
#include <utility>
#include <vector>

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

template <typename T>
int PickBestCell(const ScoreMatrix<T>& matrix, const Direction& direction, T accept, MatchResult* results)
{
    bool found = false;
    int bestX = 0;
    int bestY = 0;
    T best = matrix.Worst();
    for (int y = 0; y < matrix.Height(); ++y) {
        if (!matrix.RowScored(y)) {
            continue;
        }
        for (int x = 0; x < matrix.Width(); ++x) {
            if (matrix.Scored(x, y) && (!found || direction.Better(matrix.At(x, y), best))) {
                found = true;
                best = matrix.At(x, y);
                bestX = x;
                bestY = y;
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
int Pick(const ScoreMatrix<T>& matrix, int method, T accept, MatchResult* results, int capacity)
{
    const Direction direction(method);
    if (capacity <= 1) {
        return PickBestCell(matrix, direction, accept, results);
    }
    return PickPeaksByBlobs(matrix, direction, accept, results, capacity);
}

}  // namespace

int PickPeaks(const ScoreMatrix<std::uint32_t>& matrix, int method, std::uint32_t accept,
              MatchResult* results, int capacity)
{
    return Pick(matrix, method, accept, results, capacity);
}

int PickPeaks(const ScoreMatrix<float>& matrix, int method, float accept, MatchResult* results, int capacity)
{
    return Pick(matrix, method, accept, results, capacity);
}

}  // namespace tremova
