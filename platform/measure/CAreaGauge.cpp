// The area gauge base: creation, area readings, body and drawing.
#include "CAreaGauge.h"
#include "GaugeBody.h"

#include <cstdio>

CAreaGauge::CAreaGauge(int subclassType, int pickType) : CAreaCal(subclassType, pickType)
{
    m_displayStyle = 9;
    m_bodyColor = {0, 128, 255, 192};
}

int CAreaGauge::Create(CDelegate* delegate, const char* name, int width, int height)
{
    const int ok = CAreaCal::Create(delegate, name, width, height);
    // Fills the readings right after creation, before any edit.
    OnGeometryChanged();
    return ok;
}

void CAreaGauge::Calculate()
{
    // Clearing first keeps readings of an earlier shape from lingering.
    m_result.Clear();
    const double area = AreaOf(Area());
    m_result.SetReal("area", area);
    m_result.SetReal("perimeter", Length(Perimeter()));
    // The centre is that of the bounding rectangle, not a centroid: left 10, right 30 gives cx 20
    // before Length.
    const __zk_rect r = GetCurRect();
    m_result.SetReal("cx", Length((r.left + r.right) / 2.0));
    m_result.SetReal("cy", Length((r.top + r.bottom) / 2.0));
    // Subclass readings are appended after area, perimeter, cx and cy.
    AddReadings();
    char buf[64];
    // The text shows the area with three decimals, the unit name and a squared sign.
    std::snprintf(buf, sizeof buf, "%.3f %s²", area, UnitName().c_str());
    m_text = buf;
}

int CAreaGauge::SerializeBody(ZkStream* stream, int read)
{
    // The appearance is handled only after the base body succeeds.
    return CAreaCal::SerializeBody(stream, read) && gauge_detail::SerializeAppearance(stream, read, &m_appearance);
}

void CAreaGauge::Draw(ZkPainter& painter) const
{
    CAreaCal::Draw(painter);
    // The value text is drawn over the shape.
    gauge_detail::DrawValue(painter, *this, m_text, m_appearance);
}
