// Closer bounds of the covariance scores from each template run's exact sums, for the few windows the
// whole-window exact sums leave open at a threshold.
#pragma once

#include "MatchScorer.h"
#include "RowKernels.h"
#include "VectorLevel.h"
#include "tremova.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tremova {

/// Methods 5 and -5. The single-precision walk adds its terms in run order, and each addition rounds by at
/// most u times the sum it forms. The whole-window bounds (ExactSumBounds) take every partial sum as large as
/// the Cauchy-Schwarz bound of the whole sum, so they allow about N u of it. Here the exact sums P, S and Q of
/// each run fix the partial sums at the runs' ends, and between two ends a partial sum moves by at most the
/// run's own terms: the walk's allowance follows from the sizes the partial sums really reach, a few times
/// smaller on photographs, where windows near a threshold correlate partly. Each window costs a pass of exact
/// integer sums over its runs, some tenth of its score. Borrows the image; one thread.
class RunWalkBounds {
public:
    using Position = MatchScorer::Position;

    /// Usable() is false for other methods, empty templates and templates past 65536 pixels.
    RunWalkBounds(const ZkImageData& image, const MatchScorer& scorer, int method);

    bool Usable() const { return m_usable; }

    /// lo <= score <= hi for n top-left corners inside the image, the score being the one the scorer gives;
    /// lo == hi where the score is sure (a constant window or template).
    void Bound(const Position* positions, int n, float* lo, float* hi) const;

    /// For windows the bounds leave open: the scorer's own walk, run by run, stopping where the runs not yet
    /// walked can no longer carry the score across threshold (lo >= threshold or hi < threshold); else
    /// lo == hi == the score. The rest of the walk is bounded as Bound bounds a whole one, from the walk's
    /// float sums so far instead of 0.
    void Walk(const Position* positions, int n, float threshold, float* lo, float* hi) const;
    /// True where a window's walk is long enough for Walk's looks to pay (from 64 x 64 pixels; smaller
    /// templates' photographs 2592 x 1944 were 3% slower with it).
    bool WalksPay() const { return m_count >= 64 * 64; }

private:
    struct RunTerms {
        double centredTotal;  // sum over the runs so far of t - mean, exact
        double squaresHigh;   // at least sum e^2 over this run
        int length;
        int pixelsBefore;
    };

    void Prepare() const;
    void RunSums(const unsigned char* window) const;
    void BoundWindow(const unsigned char* window, float* lo, float* hi) const;
    double ByBinades(int which, double off, double growth, std::size_t first = 0) const;
    void WalkWindow(const unsigned char* window, float threshold, float* lo, float* hi) const;

    const MatchScorer& m_scorer;
    const unsigned char* m_image = nullptr;
    std::ptrdiff_t m_stride = 0;
    int m_method = 0;
    VectorLevel m_level = VectorLevel::Portable;
    bool m_usable = false;
    bool m_dot = false;  // each run's sums through 8-bit dot products
    // Set up on the first window: most searches never ask.
    mutable bool m_prepared = false;
    int m_count = 0;
    mutable std::vector<RunTerms> m_terms;
    mutable std::vector<std::int16_t> m_templ16;
    mutable std::vector<std::int8_t> m_shifted;  // t - 128, each run padded to whole 64-byte pieces
    mutable std::vector<std::ptrdiff_t> m_shiftedStart;
    mutable double m_mean = 0.0;               // the scorer's template mean
    mutable double m_inverseCount = 0.0;
    mutable double m_centredSquaresHigh = 0.0;  // at least sum e^2
    mutable double m_etaRoot = 0.0;             // at least sqrt(sum eta^2), eta the rounding of each e
    mutable float m_templSquares = 0.0f;        // the scorer's float sum e^2 (-5)
    mutable std::vector<std::int64_t> m_runSums;  // scratch: each run's P, S, Q
    mutable std::vector<double> m_runFields;   // with the dot products: the runs' terms by field (BoundWindow)
    mutable std::vector<double> m_runScratch;  // scratch: BoundWindow's per-run values by field
    mutable std::vector<double> m_reach;          // scratch: the sizes each run's sums reach (BoundWindow)
    mutable const unsigned char* m_summed = nullptr;  // the window m_runSums holds
    mutable std::vector<double> m_ends;           // scratch (Walk): per run r_j, its allowance, D_r high and low, terms
    mutable std::vector<float> m_walkTerms;       // scratch (Walk): a run's terms d e and d d
};

}  // namespace tremova
