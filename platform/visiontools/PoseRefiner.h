// Sub-pixel place and turn of a found pattern, refined together over the whole taught frame.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/core/matx.hpp>

#include <vector>

/// A pattern's pose in a search image: its frame centre in search pixels and its turn in degrees
/// (from +x towards +y, relative to the taught pattern).
struct PatternPose {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
};

/// Aligns the whole taught frame to the image around a found pose by Gauss-Newton steps on the
/// grey-level differences (inverse compositional: the pattern's own gradients, prepared once),
/// place and turn in one step, with gain and offset of the grey levels matched each round. The
/// image is sampled at the turned frame's pixels, so no part of the frame is lost to a turn and
/// every turn is compared on the same pixels; both sides are smoothed slightly first, which keeps
/// the pixel noise of either side from pulling the turn. Thread: const use from any thread.
class PoseRefiner {
public:
    /// Prepares the pattern (CV_8UC1, at least 8 by 8 pixels).
    void SetPattern(const cv::Mat& pattern);
    /// Refines `pose` in place; with `turn` false only the place moves. False (pose unchanged)
    /// when too little of the frame lies on the image or the steps run away from the start.
    bool Refine(const cv::Mat& search, bool turn, PatternPose* pose) const;
    /// `matchTemplate`'s TM_CCOEFF_NORMED of the whole frame against the image sampled at `pose`
    /// (bilinear; exactly matchTemplate's at a whole-pixel place unturned), over the frame pixels
    /// that fall on the image; 0 when fewer than half do or either side is flat.
    double Score(const cv::Mat& search, const PatternPose& pose) const;

private:
    struct Sample {
        float u, v;        // offset from the frame centre
        float value;       // smoothed pattern
        float sx, sy, sa;  // steepest-descent terms: the gradient along x, y and the turn
    };
    static void AddOuter(const Sample& s, cv::Matx33d* h);

    cv::Mat m_pattern;
    std::vector<Sample> m_samples;
    cv::Matx33d m_hessian;  // of all samples
    int m_margin = 0;  // the turned frame's reach from its centre, in whole pixels
};
