// Symmetry: the outermost edges either side of the area's centre line and the part's own axis.
#include "CSymmetryCheck.h"

#include "ToolPixels.h"

#include <cmath>

CSymmetryCheck::CSymmetryCheck(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("threshold", "边缘阈值", 1, 255, 30);
    m_params.AddReal("tolerance", "对称容差", 0.0, 10000.0, 2.0);
    m_result.Declare("dist_left", ZRD_REAL);
    m_result.Declare("dist_right", ZRD_REAL);
    m_result.Declare("asymmetry", ZRD_REAL);
    m_result.Declare("axis", ZRD_LINE);
}

bool CSymmetryCheck::InspectShot(int* code)
{
    m_found.Clear();
    AreaStrip strip;
    // On any sampling error the code is passed on and Inspect zeroes the readings.
    if ((*code = SampleStrip(*this, m_shot, &strip)) != kToolOk)
        return false;
    const auto edges = FindProfileEdges(ColumnProfile(strip), ParamValue("threshold", 30), 0);
    // With fewer than two edges the run fails with code kToolOk and all readings stay zero.
    if (edges.size() < 2)
        return false;
    // Example: a 101-column strip gives centre 50; edges at 20 and 84 give left 30, right 34 and
    // asymmetry 4, which fails the default tolerance of 2, with the axis at u = 52.
    const double centre = (strip.gray.cols - 1) / 2.0;
    const double left = centre - edges.front().pos, right = edges.back().pos - centre;
    const double axisU = (edges.front().pos + edges.back().pos) / 2.0;
    // The axis runs through the midpoint of the two outermost edges, from the strip's first row to
    // its last, mapped into image coordinates.
    const cv::Point2d top = strip.ToImage(axisU, 0), bottom = strip.ToImage(axisU, strip.gray.rows - 1);
    const double asymmetry = std::fabs(left - right);
    m_result.SetReal("dist_left", left);
    m_result.SetReal("dist_right", right);
    m_result.SetReal("asymmetry", asymmetry);
    m_result.SetQuads("axis", ZRD_LINE, {top.x, top.y, bottom.x, bottom.y});
    m_found.segments = {{top.x, top.y, bottom.x, bottom.y}};
    // Both distances must be positive, so the outermost edges have to lie on opposite sides of the
    // centre line.
    return left > 0 && right > 0 && asymmetry <= ParamValue("tolerance", 2);
}
