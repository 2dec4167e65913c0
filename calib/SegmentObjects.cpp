// Segmented objects of a frame: a two-level image by one of five methods, its regions and their measures.
#include "SegmentObjects.h"

#include "ZkImageGrey.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// Both SegReductionLevel and the pyrDown loop halve until no side exceeds this. pyrDown's default
// output side is (side + 1) / 2, the same rounding SegReductionLevel uses, so both count the same
// levels.
constexpr int kMaxSide = 1200;

cv::Mat TwoLevel(const cv::Mat& grey, SegMethod method, int lower, int upper)
{
    cv::Mat out;
    switch (method) {
    case SegMethod::Auto: {
        // The histogram is read as 8-bit single-channel grey. An empty histogram's -1 threshold is
        // clamped to 0, so every pixel above 0 becomes 255.
        std::vector<double> histogram(256, 0.0);
        for (int y = 0; y < grey.rows; ++y)
            for (int x = 0; x < grey.cols; ++x)
                histogram[grey.at<uchar>(y, x)] += 1.0;
        cv::threshold(grey, out, std::max(MinimumErrorThreshold(histogram), 0), 255, cv::THRESH_BINARY);
        break;
    }
    case SegMethod::Simple: cv::threshold(grey, out, lower, 255, cv::THRESH_BINARY); break;
    // inRange sets 255 for lower <= v <= upper, inclusive at both ends; Simple instead needs v
    // strictly above lower.
    case SegMethod::Band: cv::inRange(grey, cv::Scalar(lower), cv::Scalar(upper), out); break;
    case SegMethod::Edge: {
        cv::Mat gx, gy, magnitude;
        cv::Sobel(grey, gx, CV_32F, 1, 0);
        cv::Sobel(grey, gy, CV_32F, 0, 1);
        cv::magnitude(gx, gy, magnitude);
        double top = 0.0;
        cv::minMaxLoc(magnitude, nullptr, &top);
        cv::threshold(magnitude, magnitude, top * 0.04, 255, cv::THRESH_BINARY);  // the strongest 96 % of edges
        // The 0/255 float map becomes 8-bit so connectedComponentsWithStats can label it.
        magnitude.convertTo(out, CV_8U);
        break;
    }
    case SegMethod::Canny: cv::Canny(grey, out, lower, upper, 3); break;
    }
    return out;
}

SegObject Measure(const cv::Mat& labels, int label, const cv::Mat& stats, const cv::Mat& grey)
{
    SegObject o;
    const int x = stats.at<int>(label, cv::CC_STAT_LEFT), y = stats.at<int>(label, cv::CC_STAT_TOP);
    const int w = stats.at<int>(label, cv::CC_STAT_WIDTH), h = stats.at<int>(label, cv::CC_STAT_HEIGHT);
    // The bounds are inclusive: x 10 with width 5 gives left 10 and right 14.
    o.left = x, o.top = y, o.right = x + w - 1, o.bottom = y + h - 1;
    o.area = static_cast<unsigned>(stats.at<int>(label, cv::CC_STAT_AREA));
    const cv::Rect rect(x, y, w, h);
    // The mask covers only the bounding rectangle and only this label, so other regions inside the
    // rectangle drop out. The offset (x, y) puts contour points back in work-image coordinates.
    const cv::Mat mask = labels(rect) == label;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE, cv::Point(x, y));
    std::vector<cv::Point> points;
    double perimeter = 0.0;
    for (const auto& c : contours) {
        points.insert(points.end(), c.begin(), c.end());
        // RETR_EXTERNAL keeps outer contours only, so holes add nothing to the perimeter. Several
        // outer pieces are summed and pooled for the box.
        perimeter += cv::arcLength(c, true);
    }
    if (!points.empty()) {
        const cv::RotatedRect box = cv::minAreaRect(points);
        // The stored box has its centre shifted by half a pixel, half the width and height, and
        // minAreaRect's angle in degrees.
        o.box = {box.center.x + 0.5f, box.center.y + 0.5f, box.size.width / 2, box.size.height / 2, box.angle};
        // Adding 1 to each side counts the box in whole pixels: a 4 x 2 box gives 5 * 3 = 15, so a
        // 15-pixel region has density 1.
        const double boxArea = double(box.size.width + 1) * double(box.size.height + 1);
        o.density = boxArea > 0 ? o.area / boxArea : 0.0;
    }
    // Area 100 with perimeter 40 gives 4 pi 100 / 1600, about 0.785. A region without contours
    // gets 0.
    o.circularity = perimeter > 0 ? 4 * M_PI * o.area / (perimeter * perimeter) : 0.0;
    cv::Scalar mean, deviation;
    cv::meanStdDev(grey(rect), mean, deviation, mask);
    o.greyMean = mean[0];
    o.greyVariance = deviation[0] * deviation[0];
    // greySum is derived from the mean and the area, not summed pixel by pixel.
    o.greySum = mean[0] * o.area;
    return o;
}

}  // namespace

int SegReductionLevel(int width, int height)
{
    int level = 0;
    // For 3000 x 2000: 1500 x 1000, then 750 x 500, so the level is 2.
    while (width > kMaxSide || height > kMaxSide) {
        width = (width + 1) / 2;
        height = (height + 1) / 2;
        ++level;
    }
    return level;
}

int MinimumErrorThreshold(const std::vector<double>& histogram)
{
    // Kittler and Illingworth: the threshold whose two normal classes explain the histogram best
    double total = 0.0;
    for (double v : histogram)
        total += v;
    // An all-zero histogram gives -1, which TwoLevel clamps to 0.
    if (total <= 0.0)
        return -1;
    int best = -1;
    double bestCost = INFINITY;
    const int n = static_cast<int>(histogram.size());
    // t is the last bin of the lower class. Splits with an empty class or a zero-variance class
    // are skipped, so grey levels only at 50 and 200 give no valid split and -1.
    for (int t = 0; t + 1 < n; ++t) {
        double p1 = 0, m1 = 0, p2 = 0, m2 = 0;
        for (int i = 0; i <= t; ++i) p1 += histogram[i], m1 += i * histogram[i];
        for (int i = t + 1; i < n; ++i) p2 += histogram[i], m2 += i * histogram[i];
        if (p1 <= 0 || p2 <= 0)
            continue;
        m1 /= p1, m2 /= p2;
        double v1 = 0, v2 = 0;
        for (int i = 0; i <= t; ++i) v1 += (i - m1) * (i - m1) * histogram[i];
        for (int i = t + 1; i < n; ++i) v2 += (i - m2) * (i - m2) * histogram[i];
        v1 /= p1, v2 /= p2;
        if (v1 <= 0 || v2 <= 0)
            continue;
        p1 /= total, p2 /= total;
        const double cost = p1 * std::log(v1) + p2 * std::log(v2) - 2 * (p1 * std::log(p1) + p2 * std::log(p2));
        // Lower cost means a better fit. The strict < keeps the first t on ties.
        if (cost < bestCost)
            bestCost = cost, best = t;
    }
    return best;
}

SegResult SegmentObjects(ZkImage frame, SegMethod method, int lower, int upper, int minArea)
{
    SegResult result;
    // A null frame gives level 0 and no objects.
    if (!frame)
        return result;
    cv::Mat work = zkiGreyCopy(frame);
    while (work.cols > kMaxSide || work.rows > kMaxSide) {
        cv::Mat half;
        cv::pyrDown(work, half);
        work = half;
        ++result.level;
    }
    const cv::Mat binary = TwoLevel(work, method, lower, upper);
    cv::Mat labels, stats, centroids;
    // Label 0 is the zero-valued part of the binary image, so the loop starts at 1.
    const int count = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S);
    for (int label = 1; label < count; ++label) {
        const int w = stats.at<int>(label, cv::CC_STAT_WIDTH), h = stats.at<int>(label, cv::CC_STAT_HEIGHT);
        // right - left + 2 reaching the side: the region spans the image (the background)
        if ((w - 1) + 2 >= work.cols || (h - 1) + 2 >= work.rows)
            continue;
        if (stats.at<int>(label, cv::CC_STAT_AREA) < minArea)
            continue;
        // Measures stay in reduced pixels; SegResult::level tells how far to scale them back.
        result.objects.push_back(Measure(labels, label, stats, work));
    }
    return result;
}
