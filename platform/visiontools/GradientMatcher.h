// Our edge matcher: taught edge points and their gradient directions scored against an image's.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

/// A find: pattern centre in search pixels, turn in degrees (our sense), score in [-1, 1] (the
/// mean cosine between taught and image gradient directions; contrast reversal scores negative).
struct GradientHit {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    double score = 0.0;
};

/// Learns edge points (gradient at least `contrast` grey levels per pixel, thinned to local
/// maxima, at most a few hundred) from a pattern, then searches a grey image coarse to fine:
/// a quarter-size image over the whole angle range, then full size around the best places, with
/// parabolic sub-pixel place and angle. Thread: one user at a time.
class GradientMatcher {
public:
    /// False when the pattern has too few edge points.
    bool Learn(const cv::Mat& pattern, double contrast);
    bool IsLearned() const { return !m_points.empty(); }
    /// The best find within +-`angleRange` degrees, or a score of -2 when the image is too small.
    GradientHit Find(const cv::Mat& search, double angleRange) const;

private:
    struct EdgePoint {
        cv::Point2d offset;  // from the pattern centre
        cv::Point2d dir;     // unit gradient
    };
    std::vector<EdgePoint> m_points;
    double m_radius = 0.0;
    double m_contrast = 30.0;
};
