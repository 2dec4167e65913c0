// Labelling objects, measuring their moments and turned boxes, and the blob readings.
#include "BlobSupport.h"

#include "ZkPainter.h"
#include "ZkReadings.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

BlobInfo Measure(const cv::Mat& labels, int label, const cv::Rect& bbox, cv::Point origin, const __zk_rect& toolRect)
{
    // Comparing the label image inside the box with `label` gives 255 only on this object's
    // pixels, so another object reaching into the same box is not counted.
    const cv::Mat roi = labels(bbox) == label;
    // With the binary flag every non-zero pixel counts as 1, so m00 is the pixel count; it is
    // never zero because a labelled object has at least one pixel.
    const cv::Moments m = cv::moments(roi, true);
    BlobInfo b;
    b.area = m.m00;
    const cv::Point2d local(m.m10 / m.m00, m.m01 / m.m00);
    b.centre = local + cv::Point2d(bbox.x + origin.x, bbox.y + origin.y);
    // The box spans first to last pixel centre, so a one-pixel object has width 0;
    // WriteBlobReadings adds the width back, making its right edge the last pixel column.
    b.box = cv::Rect2d(bbox.x + origin.x, bbox.y + origin.y, bbox.width - 1, bbox.height - 1);
    // Half of atan2 of the central moments lies in (-90, 90]; negative angles are moved up by 180
    // so the result is in [0, 180). For example, mu11 = 0 with mu20 < mu02 gives atan2(0,
    // negative) = 180, so theta = 90 (a tall object).
    double theta = 0.5 * std::atan2(2.0 * m.mu11, m.mu20 - m.mu02) * 180.0 / CV_PI;  // from +x towards +y
    if (theta < 0.0)
        theta += 180.0;
    // A tiny negative angle plus 180 can round to exactly 180; this keeps the range half-open.
    if (theta >= 180.0)
        theta -= 180.0;
    b.orientation = theta;
    // half extents along the major and minor axes, from the pixel centres
    const double a = theta * CV_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    // Starting the extremes at 0 is harmless: the centroid is the mean position, so every axis has
    // pixels on both sides of it or at it.
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    for (int y = 0; y < roi.rows; ++y) {
        const auto* row = roi.ptr<std::uint8_t>(y);
        for (int x = 0; x < roi.cols; ++x) {
            if (!row[x])
                continue;
            const double dx = x - local.x, dy = y - local.y;
            // u is the pixel's offset along the major axis and v along the minor axis, found by
            // rotating (dx, dy) by -theta.
            const double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
            u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
        }
    }
    b.turned.cx = float(b.centre.x - toolRect.left);
    b.turned.cy = float(b.centre.y - toolRect.top);
    // The extents run between pixel centres, so one pixel is added before halving. A horizontal
    // 10-pixel line gives u from -4.5 to 4.5, so ex = (9 + 1) / 2 = 5 and ey = 0.5.
    b.turned.ex = float((u1 - u0 + 1.0) / 2.0);
    b.turned.ey = float((v1 - v0 + 1.0) / 2.0);
    b.turned.angle = float(theta);
    return b;
}

}  // namespace

std::vector<BlobInfo> FindBlobs(const cv::Mat& objects, cv::Point origin, const __zk_rect& toolRect, double minArea,
                                double maxArea)
{
    std::vector<BlobInfo> blobs;
    if (objects.empty())
        return blobs;
    cv::Mat labels, stats, centroids;
    // Label 0 is the background and is included in n, so objects are labels 1 to n - 1.
    const int n = cv::connectedComponentsWithStats(objects, labels, stats, centroids, 8, CV_32S);
    for (int i = 1; i < n; ++i) {
        const double area = stats.at<int>(i, cv::CC_STAT_AREA);
        // Both area limits are inclusive.
        if (area < minArea || area > maxArea)
            continue;
        const cv::Rect bbox(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                            stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        blobs.push_back(Measure(labels, i, bbox, origin, toolRect));
    }
    // Labels are ordered by scan position, so sorting largest first, then top, then left, fixes an
    // order that depends only on the objects.
    std::sort(blobs.begin(), blobs.end(), [](const BlobInfo& a, const BlobInfo& b) {
        if (a.area != b.area)
            return a.area > b.area;
        if (a.box.y != b.box.y)
            return a.box.y < b.box.y;
        return a.box.x < b.box.x;
    });
    return blobs;
}

void DeclareBlobReadings(ZkReadings* result)
{
    // The readings declared with true take one value per blob, in FindBlobs order, while count is
    // a single value.
    result->Declare("count", ZRD_INT);
    result->Declare("area", ZRD_REAL, true);
    result->Declare("center", ZRD_POINT, true);
    result->Declare("box", ZRD_RECT, true);
    result->Declare("orientation", ZRD_REAL, true);
}

void WriteBlobReadings(const std::vector<BlobInfo>& blobs, ZkReadings* result)
{
    std::vector<double> areas, centres, boxes, turns;
    for (const BlobInfo& b : blobs) {
        areas.push_back(b.area);
        centres.insert(centres.end(), {b.centre.x, b.centre.y});
        // Each box is written as left, top, right, bottom; right = x + (width - 1) is the last
        // pixel column.
        boxes.insert(boxes.end(), {b.box.x, b.box.y, b.box.x + b.box.width, b.box.y + b.box.height});
        turns.push_back(b.orientation);
    }
    result->SetInt("count", static_cast<int>(blobs.size()));
    result->SetReals("area", areas);
    result->SetPoints("center", centres);
    result->SetQuads("box", ZRD_RECT, boxes);
    result->SetReals("orientation", turns);
}

void DrawBlobBoxes(ZkPainter& painter, const __zk_rect& toolRect, const std::vector<__zk_box_2d_>& boxes)
{
    painter.SetPen(zkRgba(255, 0, 255), 1, 0);
    painter.SetBrush(zkRgba(0, 0, 0), false);
    for (__zk_box_2d_ box : boxes) {
        // The boxes are relative to the tool rectangle, so they are shifted back into image pixels
        // before their corners are computed.
        box.cx += float(toolRect.left);
        box.cy += float(toolRect.top);
        __zk_point_f64_ corners[4];
        zkBoxVertex(box, corners);
        painter.DrawPolyline({corners[0], corners[1], corners[2], corners[3]}, true);
    }
}
