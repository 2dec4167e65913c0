// The angle gauge base: creation, angle reading, body and the apex arc.
#include "CAngleGauge.h"
#include "GaugeBody.h"

#include <cstdio>

CAngleGauge::CAngleGauge(int subclassType, int curveType) : CCurveCal(subclassType, curveType) {}

int CAngleGauge::Create(CDelegate* delegate, const char* name, int width, int height)
{
    const int ok = CCurveCal::Create(delegate, name, width, height);
    // Runs CalcValue once the base is created, so the reading and text exist before any geometry
    // edit.
    OnGeometryChanged();
    return ok;
}

void CAngleGauge::SetAngle(double degrees)
{
    m_value = degrees;
    // Clearing first leaves "angle" as the only reading.
    m_result.Clear();
    m_result.SetReal("angle", degrees);
    char buf[64];
    // Three decimals and a degree sign, e.g. 45.0 becomes "45.000°".
    std::snprintf(buf, sizeof buf, "%.3f°", degrees);
    m_text = buf;
}

int CAngleGauge::SerializeBody(ZkStream* stream, int read)
{
    // The appearance is read or written only after the base body succeeds; a failed base part
    // stops here.
    return CCurveCal::SerializeBody(stream, read) && gauge_detail::SerializeAppearance(stream, read, &m_appearance);
}

void CAngleGauge::DrawAngleArc(ZkPainter& painter, __zk_point_f64_ apex, double a0, double sweep) const
{
    painter.SetPen(m_borderColor, 1, ZLT_SOLID);
    // The radius is tied to the painter's pixel size rather than to the geometry.
    painter.DrawArc(apex.x, apex.y, 20.0 * painter.PixelSize(), a0, sweep, false);
}

void CAngleGauge::Draw(ZkPainter& painter) const
{
    CCurveCal::Draw(painter);
    // The value text is drawn after the base shape, so it lies on top.
    gauge_detail::DrawValue(painter, *this, m_text, m_appearance);
}
