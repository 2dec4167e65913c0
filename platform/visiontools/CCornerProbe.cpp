// Edge points: the strongest local gradient maxima in the area, at least a few pixels apart.
#include "CCornerProbe.h"

#include "ToolPixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinSpacing = 3.0;  // pixels between two reported points

}  // namespace

CCornerProbe::CCornerProbe(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("threshold", "边缘阈值", 1, 255, 30);
    m_params.AddChoice("polarity", "边缘极性", {"任意", "暗到亮", "亮到暗"}, 0);
    m_params.AddInt("max_points", "最多点数", 1, 1000, 1);
    m_result.Declare("count", ZRD_INT);
    m_result.Declare("point", ZRD_POINT, true);
    m_result.Declare("strength", ZRD_REAL, true);
}

bool CCornerProbe::InspectShot(int* code)
{
    m_found.Clear();
    AreaPixels area;
    if ((*code = CutArea(*this, m_shot, false, &area)) != kToolOk)
        return false;
    cv::Mat gx, gy, mag, peaks;
    // Example: the 3x3 Sobel kernel gives 8 for a ramp rising one grey level per pixel, so the 1/8
    // scale reports 1.
    cv::Sobel(area.pixels, gx, CV_32F, 1, 0, 3, 1.0 / 8.0);  // scaled to grey levels per pixel
    cv::Sobel(area.pixels, gy, CV_32F, 0, 1, 3, 1.0 / 8.0);
    cv::magnitude(gx, gy, mag);
    // Dilating with the default 3x3 square gives each pixel its neighbourhood maximum; a pixel
    // below it is not a local peak, while equal pixels on a plateau all pass.
    cv::dilate(mag, peaks, cv::Mat());
    const double threshold = ParamValue("threshold", 30);
    const int polarity = ParamInt("polarity");
    // polarity by the gradient along the area's x side: dark to light rises towards +x
    struct Point { double x, y, s; };
    std::vector<Point> found;
    // The outermost rows and columns are skipped.
    for (int y = 1; y + 1 < mag.rows; ++y) {
        for (int x = 1; x + 1 < mag.cols; ++x) {
            const float m = mag.at<float>(y, x);
            if (m < threshold || m < peaks.at<float>(y, x) || !area.mask.at<std::uint8_t>(y, x))
                continue;
            const float g = gx.at<float>(y, x);
            // Polarity 1 keeps gradients rising towards +x and 2 keeps falling ones; a zero x
            // gradient passes both.
            if ((polarity == 1 && g < 0) || (polarity == 2 && g > 0))
                continue;
            found.push_back({double(x + area.origin.x), double(y + area.origin.y), m});
        }
    }
    // Strongest first, so the spacing test below keeps the stronger of two close points.
    std::sort(found.begin(), found.end(), [](const Point& a, const Point& b) { return a.s > b.s; });
    std::vector<double> points, strengths;
    const std::size_t limit = std::size_t(ParamInt("max_points", 1));
    std::vector<Point> kept;
    for (const Point& p : found) {
        bool near = false;
        for (const Point& k : kept)
            near = near || std::hypot(k.x - p.x, k.y - p.y) < kMinSpacing;
        if (near)
            continue;
        kept.push_back(p);
        points.insert(points.end(), {p.x, p.y});
        strengths.push_back(p.s);
        m_found.points.push_back({p.x, p.y});
        // Stops at max_points kept points; with the default of 1, only the strongest point is
        // reported.
        if (kept.size() >= limit)
            break;
    }
    m_result.SetInt("count", int(kept.size()));
    m_result.SetPoints("point", points);
    m_result.SetReals("strength", strengths);
    // Passes when at least one point reaches the threshold.
    return !kept.empty();
}
