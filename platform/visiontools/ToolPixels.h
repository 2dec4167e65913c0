// Pixels a vision tool works on: the shot converted to grey or colour, cut to the tool's area.
#pragma once

#include "ZkImage.h"
#include "ZkTypes.h"

#include <opencv2/core.hpp>

#include <vector>

class CAreaCal;

/// The shot as 8-bit grey (types 1, 8, 24 and 32; two-level pixels read as 0 and 255); empty for
/// null or another type.
cv::Mat ToolGray(ZkImage image);
/// The shot as 8-bit B,G,R; empty for null or an unknown type.
cv::Mat ToolBgr(ZkImage image);

/// The pixels of an area tool's shape: the bounding rectangle's cut and a mask of the shape.
struct AreaPixels {
    cv::Mat pixels;      ///< grey or B,G,R, a view into the converted shot
    cv::Mat mask;        ///< CV_8UC1, 255 inside the shape
    cv::Point origin;    ///< image pixel of pixels(0, 0)
};

/// Cuts the tool's area from its shot. Returns 0, or -1 without a shot, -2 when the area is not
/// wholly inside the image.
int CutArea(const CAreaCal& tool, ZkImage shot, bool colour, AreaPixels* out);

/// A rectangle area sampled in its own axes: column u runs along the rectangle's x side, row v
/// along its y side, so a turned rectangle turns its scans.
struct AreaStrip {
    cv::Mat gray;          ///< CV_32FC1, width by height of the unturned rectangle
    cv::Point2d origin;    ///< image point of strip pixel (0, 0)
    cv::Point2d ux, uy;    ///< image step of one strip column and one strip row
    cv::Point2d ToImage(double u, double v) const { return origin + ux * u + uy * v; }
};
/// Samples a rectangle tool (bilinear). Same returns as `CutArea`.
int SampleStrip(const CAreaCal& tool, ZkImage shot, AreaStrip* out);

/// Bilinear grey value at an image point (clamped to the border).
float SampleAt(const cv::Mat& gray, double x, double y);

/// An edge on a grey profile: sub-pixel position and signed strength (positive dark to light).
struct ProfileEdge {
    double pos = 0.0;
    double strength = 0.0;
};
/// Edges of a profile whose gradient reaches `threshold`; `polarity` 0 any, 1 dark to light,
/// 2 light to dark. Positions are sub-pixel (parabola through the gradient peak).
std::vector<ProfileEdge> FindProfileEdges(const std::vector<float>& profile, double threshold, int polarity);

/// The grey pixels of an image rectangle. With `clip` the rectangle is cut to the image (-2 only
/// when nothing is left), without it a rectangle not wholly inside gives -2. -1 without a shot.
int CutRect(ZkImage shot, const __zk_rect& rect, bool clip, cv::Mat* gray, cv::Point* origin);

/// The strip's mean grey of each column (along its x side).
std::vector<float> ColumnProfile(const AreaStrip& strip);
/// Grey values along an image segment from `a` to `b`, one per pixel of length, each the mean of
/// `width` samples across it.
std::vector<float> LineProfile(const cv::Mat& gray, cv::Point2d a, cv::Point2d b, int width);

/// Offset in [-0.5, 0.5] of the top of the parabola through three neighbouring samples around a
/// maximum `c`; 0 when they do not curve down.
double ParabolaOffset(double l, double c, double r);
/// Inverts a binary image (255 objects) when its border is mostly set, so the objects are whatever
/// the border is not.
void ObjectsAgainstBorder(cv::Mat* objects);
