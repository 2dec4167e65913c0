// Our pattern matcher: normalised correlation over an image pyramid, turned patterns, sub-pixel peaks.
#pragma once

#include "PoseRefiner.h"

#include <opencv2/core.hpp>

#include <vector>

/// One find: the pattern centre in search-image pixels, its turn in degrees (sense of
/// `zkGetNormalAngle`, relative to the taught pattern) and its correlation score in [-1, 1].
struct CorrelationHit {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    double score = 0.0;
};

/// Finds a taught grey pattern in a grey search image. The coarsest pyramid level is searched
/// over every angle step of the range, the candidates are followed down level by level with
/// halved angle steps; these levels compare the part of the pattern that stays inside its frame
/// at the largest angle of the range, so all angles score on the same support. Each find is then
/// taken over the whole taught frame: turned searches refine place and turn together
/// (`PoseRefiner`) and score the frame where they settle; unturned ones take the parabolas through
/// the whole frame's scores at the neighbouring places.
/// Thread: one user at a time (the pyramid cache is rebuilt per angle range).
class CorrelationMatcher {
public:
    /// Takes a copy of the pattern (CV_8UC1, at least 8 by 8 pixels).
    void SetPattern(const cv::Mat& pattern);
    bool HasPattern() const { return !m_pattern.empty(); }
    const cv::Mat& Pattern() const { return m_pattern; }

    /// Up to `maxHits` finds scoring at least `minScore`, best first, at least half a pattern
    /// apart, within +-`angleRange` degrees (180 or more: any angle).
    std::vector<CorrelationHit> Find(const cv::Mat& search, double angleRange, double minScore, int maxHits,
                                     bool subpixel) const;
    /// The score of the pattern unturned at its best place in `search` (for state checks).
    double BestScore(const cv::Mat& search) const;

private:
    cv::Mat m_pattern;
    PoseRefiner m_refiner;
};

/// `matchTemplate`'s TM_CCOEFF_NORMED of `pattern` over `window` (the same size rules and
/// guards): for grey images and a modest amount of work the sums are taken directly, with exact
/// integer cross sums, which for the matcher's small grids is many times quicker than OpenCV's
/// Fourier route; anything else goes to `matchTemplate`.
void CorrelateNear(const cv::Mat& window, const cv::Mat& pattern, cv::Mat* result);
