// The circle finder: the strongest edge on each spoke of the ring, fitted by our geometric circle fit.
#include "CCircleDetect.h"

#include "EdgeFits.h"
#include "ToolPixels.h"

#include <algorithm>
#include <cmath>

CCircleDetect::CCircleDetect(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_ANNULUS)
{
    m_params.AddInt("threshold", "边缘阈值", 1, 255, 30);
    m_params.AddChoice("polarity", "边缘极性", {"任意", "暗到亮", "亮到暗"}, 0);
    m_params.AddReal("min_radius", "最小半径", 0.0, 100000.0, 5.0);
    m_params.AddReal("max_radius", "最大半径", 0.0, 100000.0, 10000.0);
    m_params.AddInt("spokes", "卡尺数", 8, 720, 64);
    m_result.Declare("circle", ZRD_ELLIPSE);
    m_result.Declare("center", ZRD_POINT);
    m_result.Declare("radius", ZRD_REAL);
    m_result.Declare("residual", ZRD_REAL);
}

bool CCircleDetect::InspectShot(int* code)
{
    m_found.Clear();
    AreaPixels area;
    if ((*code = CutArea(*this, m_shot, false, &area)) != kToolOk)
        return false;
    // The cut area only checks the status; edges are sampled along lines over the whole grey shot.
    const cv::Mat gray = ToolGray(m_shot);
    // Geometry 0 and 1 are the centre. fabs with min and max make r0 the inner radius and r1 the
    // outer whatever the sign or order of values 2 and 3.
    const cv::Point2d c(GetGeometryAt(0), GetGeometryAt(1));
    const double r0 = std::min(std::fabs(GetGeometryAt(2)), std::fabs(GetGeometryAt(3)));
    const double r1 = std::max(std::fabs(GetGeometryAt(2)), std::fabs(GetGeometryAt(3)));
    const int spokes = ParamInt("spokes", 64);
    const double threshold = ParamValue("threshold", 30);
    const int polarity = ParamInt("polarity");
    std::vector<cv::Point2d> points;
    for (int i = 0; i < spokes; ++i) {
        // The spokes are evenly spaced around the full circle; 64 spokes are 5.625 degrees apart.
        const double a = 2.0 * CV_PI * i / spokes;
        const cv::Point2d dir(std::cos(a), std::sin(a));
        const auto edges = FindProfileEdges(LineProfile(gray, c + dir * r0, c + dir * r1, 3), threshold, polarity);
        if (edges.empty())
            continue;
        // The strongest edge is chosen by absolute strength; polarity has already been applied by
        // FindProfileEdges.
        const auto best = std::max_element(edges.begin(), edges.end(), [](const ProfileEdge& x, const ProfileEdge& y) {
            return std::fabs(x.strength) < std::fabs(y.strength);
        });
        // The edge position along the profile is added to the inner radius along the spoke
        // direction.
        points.push_back(c + dir * (r0 + best->pos));
    }
    // All spoke points are kept for drawing, even when the fit below fails.
    for (const cv::Point2d& p : points)
        m_found.points.push_back({p.x, p.y});
    CircleFit fit;
    // At least half the spokes, and never fewer than 3, must be fit inliers; 64 spokes need 32. On
    // failure `code` keeps the CutArea status.
    if (!FitCircleRobust(points, &fit) || int(fit.inliers.size()) < std::max(3, spokes / 2))
        return false;
    m_result.SetQuads("circle", ZRD_ELLIPSE, {fit.centre.x, fit.centre.y, fit.radius, fit.radius});
    m_result.SetPoints("center", {fit.centre.x, fit.centre.y});
    m_result.SetReal("radius", fit.radius);
    m_result.SetReal("residual", fit.residual);
    m_found.circles = {{fit.centre.x, fit.centre.y, fit.radius}};
    // The readings are written before the radius limits are checked, so a circle outside the
    // limits is still reported while the tool fails.
    return fit.radius >= ParamValue("min_radius", 5) && fit.radius <= ParamValue("max_radius", 10000);
}
