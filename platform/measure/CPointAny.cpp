// The CPointAny measuring element: its shape, readings and drawing.
#include "CPointAny.h"
#include "CUnitExchange.h"

#include <cstdio>

CPointAny::CPointAny() : CLineGauge(2317, ZCT_POINT) {}

CUCObj* CPointAny::Clone(CDelegate* d) const { return FinishClone(new CPointAny(*this), d); }

void CPointAny::OnGeometryChanged() { Calculate(); }

void CPointAny::Draw(ZkPainter& painter) const { CLineGauge::Draw(painter); }

void CPointAny::Calculate()
{
    const __zk_point_f64_ p = GetPointAt(0);
    // Each coordinate goes through the exchange object with its own axis argument; with no
    // exchange object the raw coordinate is used.
    const double x = m_exchange ? m_exchange->GetRealVal(p.x, 1, 1) : p.x;
    const double y = m_exchange ? m_exchange->GetRealVal(p.y, 1, 2) : p.y;
    m_result.Clear();
    m_result.SetReal("x", x);
    m_result.SetReal("y", y);
    char buf[80];
    // Written straight to m_text, not through SetValueText, so no unit name follows, e.g. "(1.250,
    // 3.000)".
    std::snprintf(buf, sizeof buf, "(%.3f, %.3f)", x, y);
    m_text = buf;
}
