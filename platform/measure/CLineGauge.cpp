// The line gauge base: creation, value text, body and drawing.
#include "CLineGauge.h"
#include "GaugeBody.h"

#include <cstdio>

CLineGauge::CLineGauge(int subclassType, int curveType) : CCurveCal(subclassType, curveType) {}

int CLineGauge::Create(CDelegate* delegate, const char* name, int width, int height)
{
    const int ok = CCurveCal::Create(delegate, name, width, height);
    // Lets each kind apply its shape constraint and fill its readings for the default shape.
    OnGeometryChanged();
    return ok;
}

void CLineGauge::SetValueText(double value, bool isLength)
{
    char buf[64];
    // With isLength false the format leaves a trailing space, which the loop below trims, so 12.5
    // becomes "12.500".
    std::snprintf(buf, sizeof buf, "%.3f %s", value, isLength ? UnitName().c_str() : "");
    m_text = buf;
    while (!m_text.empty() && m_text.back() == ' ')
        m_text.pop_back();
}

int CLineGauge::SerializeBody(ZkStream* stream, int read)
{
    // The appearance is read or written only after the base body succeeds, and the result is
    // nonzero only when both succeed.
    return CCurveCal::SerializeBody(stream, read) && gauge_detail::SerializeAppearance(stream, read, &m_appearance);
}

void CLineGauge::Draw(ZkPainter& painter) const
{
    CCurveCal::Draw(painter);
    gauge_detail::DrawValue(painter, *this, m_text, m_appearance);
}
