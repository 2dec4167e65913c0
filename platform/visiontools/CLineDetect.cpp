// The line finder: the strongest edge of each scan across the area, fitted robustly.
#include "CLineDetect.h"

#include "EdgeFits.h"
#include "ToolPixels.h"

#include <algorithm>
#include <cmath>

namespace {

// The strongest edge of a profile, or none.
bool StrongestEdge(const std::vector<float>& profile, double threshold, int polarity, double* pos)
{
    const auto edges = FindProfileEdges(profile, threshold, polarity);
    if (edges.empty())
        return false;
    // Picks the edge with the largest absolute strength, whatever its sign; "polarity" only acts
    // through FindProfileEdges.
    const auto best = std::max_element(edges.begin(), edges.end(), [](const ProfileEdge& a, const ProfileEdge& b) {
        return std::fabs(a.strength) < std::fabs(b.strength);
    });
    *pos = best->pos;
    return true;
}

}  // namespace

CLineDetect::CLineDetect(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("threshold", "边缘阈值", 1, 255, 30);
    m_params.AddChoice("polarity", "边缘极性", {"任意", "暗到亮", "亮到暗"}, 0);
    m_params.AddInt("samples", "采样数", 2, 1000, 20);
    m_result.Declare("line", ZRD_LINE);
    m_result.Declare("direction", ZRD_REAL);
    m_result.Declare("residual", ZRD_REAL);
}

bool CLineDetect::InspectShot(int* code)
{
    m_found.Clear();
    AreaStrip strip;
    if ((*code = SampleStrip(*this, m_shot, &strip)) != kToolOk)
        return false;
    // Capping the scans at the strip's width keeps them at least one column apart, so no column is
    // scanned twice.
    const int samples = std::min(ParamInt("samples", 20), strip.gray.cols);
    const double threshold = ParamValue("threshold", 30);
    const int polarity = ParamInt("polarity");
    std::vector<cv::Point2d> points;
    for (int i = 0; i < samples; ++i) {
        // each scan runs along the strip's y side and averages three columns
        const int u = std::clamp(int((i + 0.5) * strip.gray.cols / samples), 0, strip.gray.cols - 1);
        const int u0 = std::max(0, u - 1), u1 = std::min(strip.gray.cols - 1, u + 1);
        cv::Mat column;
        // Averaging across dimension 1 turns the one to three columns into one float per row; at
        // the strip's ends the window is clipped to two columns.
        cv::reduce(strip.gray.colRange(u0, u1 + 1), column, 1, cv::REDUCE_AVG, CV_32F);
        double v = 0.0;
        // v is a row in the strip, and ToImage maps the strip point back to image pixels; scans
        // with no edge add no point.
        if (StrongestEdge(std::vector<float>(column.begin<float>(), column.end<float>()), threshold, polarity, &v))
            points.push_back(strip.ToImage(u, v));
    }
    // Every edge point is drawn, even when the fit below fails.
    for (const cv::Point2d& p : points)
        m_found.points.push_back({p.x, p.y});
    LineFit fit;
    // The fit must succeed and keep at least max(2, samples/2) inliers; 20 scans need 10.
    if (!FitLineRobust(points, &fit) || int(fit.inliers.size()) < std::max(2, samples / 2))
        return false;
    cv::Point2d d = fit.direction;
    if (d.dot(strip.ux) < 0)
        d = -d;  // the line runs the same way as the area's x side
    // Both ends of the strip's first row are projected onto the fitted line, so the reported
    // segment spans the area's width.
    const cv::Point2d left = strip.ToImage(0, 0), right = strip.ToImage(strip.gray.cols - 1, 0);
    const cv::Point2d a = fit.point + d * (left - fit.point).dot(d), b = fit.point + d * (right - fit.point).dot(d);
    m_result.SetQuads("line", ZRD_LINE, {a.x, a.y, b.x, b.y});
    // The direction is in degrees, measured in image coordinates by atan2, so it lies in (-180,
    // 180].
    m_result.SetReal("direction", std::atan2(d.y, d.x) * 180.0 / CV_PI);
    m_result.SetReal("residual", fit.residual);
    m_found.segments = {{a.x, a.y, b.x, b.y}};
    return true;
}
