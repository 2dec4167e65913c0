// The CCoCircle measuring element: its shape, readings and drawing.
#include "CCoCircle.h"
#include "ZkPainter.h"

#include <cmath>

CCoCircle::CCoCircle() : CLineGauge(2314, ZCT_COCIRCLE) {}

CUCObj* CCoCircle::Clone(CDelegate* d) const { return FinishClone(new CCoCircle(*this), d); }

void CCoCircle::OnGeometryChanged() { Calculate(); }

void CCoCircle::Calculate()
{
    // Absolute values make the width independent of order, e.g. r1 = 20, r2 = 35 gives 15.
    const double r1 = std::fabs(m_geom.At(2)), r2 = std::fabs(m_geom.At(3));
    const double width = Length(std::fabs(r2 - r1));
    m_result.Clear();
    m_result.SetReal("length", width);
    // The diameters are reported as twice each radius in the unit.
    m_result.SetReal("d1", Length(2.0 * r1));
    m_result.SetReal("d2", Length(2.0 * r2));
    // The shown value is the width between the circles.
    SetValueText(width, true);
}

void CCoCircle::Draw(ZkPainter& painter) const
{
    CLineGauge::Draw(painter);
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    // Adds the circle of the first radius about the centre over the base drawing.
    painter.DrawEllipse(m_geom.At(0), m_geom.At(1), m_geom.At(2), m_geom.At(2), 0.0);
}
