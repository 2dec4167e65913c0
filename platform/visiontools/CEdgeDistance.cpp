// The edge distance: first and last edge on the area's profile along its x side.
#include "CEdgeDistance.h"

#include "ToolPixels.h"

CEdgeDistance::CEdgeDistance(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("threshold", "边缘阈值", 1, 255, 30);
    m_params.AddChoice("polarity", "边缘极性", {"任意", "暗到亮", "亮到暗"}, 0);
    m_params.AddReal("min_distance", "最小距离", 0.0, 100000.0, 0.0);
    m_params.AddReal("max_distance", "最大距离", 0.0, 100000.0, 1000.0);
    m_result.Declare("distance", ZRD_REAL);
    m_result.Declare("edge1", ZRD_POINT);
    m_result.Declare("edge2", ZRD_POINT);
}

bool CEdgeDistance::InspectShot(int* code)
{
    m_found.Clear();
    AreaStrip strip;
    if ((*code = SampleStrip(*this, m_shot, &strip)) != kToolOk)
        return false;
    // The edges come from the profile along the strip's x side, filtered by threshold and polarity
    // in FindProfileEdges.
    const auto edges = FindProfileEdges(ColumnProfile(strip), ParamValue("threshold", 30), ParamInt("polarity"));
    // Fewer than two edges fails without writing any reading.
    if (edges.size() < 2)
        return false;
    // Both edge points are placed on the strip's middle row.
    const double mid = (strip.gray.rows - 1) / 2.0;
    const cv::Point2d a = strip.ToImage(edges.front().pos, mid), b = strip.ToImage(edges.back().pos, mid);
    // The distance uses only the first and last edges, in the profile's own position units; edges
    // between them are ignored.
    const double distance = edges.back().pos - edges.front().pos;
    m_result.SetReal("distance", distance);
    m_result.SetPoints("edge1", {a.x, a.y});
    m_result.SetPoints("edge2", {b.x, b.y});
    m_found.points = {{a.x, a.y}, {b.x, b.y}};
    m_found.segments = {{a.x, a.y, b.x, b.y}};
    // Both bounds are inclusive.
    return distance >= ParamValue("min_distance") && distance <= ParamValue("max_distance", 1000);
}
