// Robust fits of lines and circles to edge points, with outliers dropped.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

/// A line through `point` along the unit `direction`, the points it kept and their RMS distance.
struct LineFit {
    cv::Point2d point, direction;
    std::vector<cv::Point2d> inliers;
    double residual = 0.0;
};
/// Fits a line (Huber, then least squares without points beyond three median distances); false
/// for fewer than two points.
bool FitLineRobust(const std::vector<cv::Point2d>& points, LineFit* fit);

/// A circle, the points it kept and their RMS distance from it.
struct CircleFit {
    cv::Point2d centre;
    double radius = 0.0;
    std::vector<cv::Point2d> inliers;
    double residual = 0.0;
};
/// Fits a circle: algebraic start, geometric (Gauss-Newton) refinement, outliers beyond three
/// median distances dropped and refitted; false for fewer than three points or a degenerate set.
bool FitCircleRobust(const std::vector<cv::Point2d>& points, CircleFit* fit);
