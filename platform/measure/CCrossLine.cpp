// The CCrossLine measuring element: its shape, readings and drawing.
#include "CCrossLine.h"
#include "GaugeMath.h"

#include <cmath>
#include <cstdio>

CCrossLine::CCrossLine() : CLineGauge(2313, ZCT_ANYTWO) {}

CUCObj* CCrossLine::Clone(CDelegate* d) const { return FinishClone(new CCrossLine(*this), d); }

void CCrossLine::OnGeometryChanged() { Calculate(); }

void CCrossLine::Draw(ZkPainter& painter) const { CLineGauge::Draw(painter); }

void CCrossLine::Calculate()
{
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1), c = GetPointAt(2), d = GetPointAt(3);
    const double r1x = b.x - a.x, r1y = b.y - a.y, r2x = d.x - c.x, r2y = d.y - c.y;
    // This is the cross product of the two directions, zero when the lines are parallel.
    const double den = r1x * r2y - r1y * r2x;
    // The difference is folded into 0 to 90: 10 and 200 give 190, then 10; 0 and 120 give 60.
    double angle = std::fabs(gauge_detail::Dir(a, b) - gauge_detail::Dir(c, d));
    angle = std::fmod(angle, 180.0);
    if (angle > 90.0)
        angle = 180.0 - angle;
    m_result.Clear();
    m_result.SetReal("angle", angle);
    // Parallel or near-parallel lines add no "cross" reading.
    if (std::fabs(den) > 1e-12) {
        // Solves a + t(b - a) = c + s(d - c) for t, so the point lies on the unbounded lines and
        // may fall outside both segments.
        const double t = ((c.x - a.x) * r2y - (c.y - a.y) * r2x) / den;
        m_result.SetPoints("cross", {a.x + t * r1x, a.y + t * r1y});
    }
    char buf[48];
    // The text shows only the angle, with three decimals.
    std::snprintf(buf, sizeof buf, "%.3f°", angle);
    m_text = buf;
}
