// The CArcLine measuring element: its shape, readings and drawing.
#include "CArcLine.h"
#include "GaugeMath.h"

#include <cmath>

CArcLine::CArcLine() : CLineGauge(2315, ZCT_ARC) {}

CUCObj* CArcLine::Clone(CDelegate* d) const { return FinishClone(new CArcLine(*this), d); }

void CArcLine::OnGeometryChanged() { Calculate(); }

void CArcLine::Draw(ZkPainter& painter) const { CLineGauge::Draw(painter); }

void CArcLine::Calculate()
{
    const double r = std::fabs(m_geom.At(2));
    const double sweep = gauge_detail::Sweep(m_geom.At(3), m_geom.At(4));
    // Arc length is r times the sweep in radians, e.g. r = 10, sweep 90 gives 15.708 before
    // Length.
    const double arc = Length(r * sweep * M_PI / 180.0);
    m_result.Clear();
    m_result.SetReal("length", arc);
    m_result.SetReal("radius", Length(r));
    // Uses half the sweep in radians, so r = 10, sweep 90 gives a chord of 14.142.
    m_result.SetReal("chord", Length(2.0 * r * std::sin(sweep * M_PI / 360.0)));
    // The sweep stays in degrees and does not pass through Length.
    m_result.SetReal("sweep", sweep);
    // The shown value is the arc length.
    SetValueText(arc, true);
}
