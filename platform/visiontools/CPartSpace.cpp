// Widths and gaps: parts along the area's x side told from the background at its ends by edges.
#include "CPartSpace.h"

#include "ToolPixels.h"

#include <cmath>

CPartSpace::CPartSpace(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("threshold", "边缘阈值", 1, 255, 30);
    m_params.AddReal("min_width", "最小宽度", 0.0, 100000.0, 0.0);
    m_params.AddReal("max_width", "最大宽度", 0.0, 100000.0, 1000.0);
    m_params.AddInt("parts", "部件数量", 1, 1000, 1);
    m_result.Declare("count", ZRD_INT);
    m_result.Declare("width", ZRD_REAL, true);
    m_result.Declare("space", ZRD_REAL, true);
    m_result.Declare("center", ZRD_POINT, true);
}

bool CPartSpace::InspectShot(int* code)
{
    m_found.Clear();
    AreaStrip strip;
    if ((*code = SampleStrip(*this, m_shot, &strip)) != kToolOk)
        return false;
    const std::vector<float> profile = ColumnProfile(strip);
    const auto edges = FindProfileEdges(profile, ParamValue("threshold", 30), 0);
    // the area starts on background: a part begins with an edge away from its grey and ends with one back
    const bool darkParts = edges.empty() || edges.front().strength < 0;
    std::vector<std::pair<double, double>> parts;
    double start = -1.0;
    // A part opens at an edge into the part's grey when none is open, and closes at the next edge
    // back. Repeated edges in the same direction are ignored, and a part still open at the end is
    // dropped. Dark edges at 10 and 50 with bright edges at 30 and 70 give parts (10, 30) and (50,
    // 70), with a space of 20.
    for (const ProfileEdge& e : edges) {
        const bool into = darkParts ? e.strength < 0 : e.strength > 0;
        if (into && start < 0)
            start = e.pos;
        else if (!into && start >= 0) {
            parts.emplace_back(start, e.pos);
            start = -1.0;
        }
    }
    // Centres and drawn segments lie on the strip's middle row.
    const double mid = (strip.gray.rows - 1) / 2.0;
    std::vector<double> widths, spaces, centres;
    bool widthsOk = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const double w = parts[i].second - parts[i].first;
        widths.push_back(w);
        // Every part's width must lie within the limits; one width outside them fails the whole
        // shot, while all widths are still reported.
        widthsOk = widthsOk && w >= ParamValue("min_width") && w <= ParamValue("max_width", 1000);
        if (i > 0)
            spaces.push_back(parts[i].first - parts[i - 1].second);
        const cv::Point2d c = strip.ToImage((parts[i].first + parts[i].second) / 2.0, mid);
        centres.insert(centres.end(), {c.x, c.y});
        const cv::Point2d a = strip.ToImage(parts[i].first, mid), b = strip.ToImage(parts[i].second, mid);
        m_found.segments.push_back({a.x, a.y, b.x, b.y});
    }
    m_result.SetInt("count", int(parts.size()));
    m_result.SetReals("width", widths);
    m_result.SetReals("space", spaces);
    m_result.SetPoints("center", centres);
    // The count must equal "parts" exactly, and since "parts" is at least 1, a shot with no parts
    // always fails.
    return int(parts.size()) == ParamInt("parts", 1) && widthsOk;
}
