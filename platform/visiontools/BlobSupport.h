// What the two blob tools share: labelling, the largest-first order, boxes and their readings.
#pragma once

#include "ZkTypes.h"

#include <opencv2/core.hpp>

#include <vector>

class ZkReadings;

/// One object: pixel area, centroid and axis-aligned box in image pixels, major-axis angle in
/// [0, 180) degrees, and its turned box relative to the tool rectangle's top left.
struct BlobInfo {
    double area = 0.0;
    cv::Point2d centre;
    cv::Rect2d box;
    double orientation = 0.0;
    __zk_box_2d_ turned;
};

/// Labels the 8-connected objects of `objects` (255 inside), keeps those of `minArea` to
/// `maxArea` pixels and orders them largest first (ties: top, then left).
std::vector<BlobInfo> FindBlobs(const cv::Mat& objects, cv::Point origin, const __zk_rect& toolRect, double minArea,
                                double maxArea);
void DeclareBlobReadings(ZkReadings* result);
void WriteBlobReadings(const std::vector<BlobInfo>& blobs, ZkReadings* result);

class ZkPainter;
/// Draws each turned box (relative to `toolRect`) in the result colour.
void DrawBlobBoxes(ZkPainter& painter, const __zk_rect& toolRect, const std::vector<__zk_box_2d_>& boxes);
