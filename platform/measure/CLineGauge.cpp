// The gauge bases: unit conversion, value text, appearance bits and value drawing.
#include "CLineGauge.h"
#include "CDiskHelper.h"
#include "CUnitExchange.h"
#include "ZkPainter.h"

#include <cmath>
#include <cstdio>

double ZkGaugeCommon::Length(double pixels) const
{
    return m_exchange ? m_exchange->GetRealVal(pixels, 1, 0) : pixels;
}

double ZkGaugeCommon::LengthXY(double dx, double dy) const
{
    return m_exchange ? m_exchange->GetRealLength(dx, dy) : std::hypot(dx, dy);
}

double ZkGaugeCommon::AreaOf(double pixels) const { return m_exchange ? m_exchange->GetRealVal(pixels, 2, 0) : pixels; }

std::string ZkGaugeCommon::UnitName() const { return m_exchange ? m_exchange->GetText(1) : "pix"; }

namespace {

int SerializeAppearance(ZkStream* stream, int read, int* style)
{
    return read ? CDiskHelper::Read(stream, style) : CDiskHelper::Write(stream, *style);
}

void DrawValue(ZkPainter& painter, const CCaliber& gauge, const std::string& text, int style)
{
    if (!(style & ZGS_SHOW_VALUE) || text.empty())
        return;
    const __zk_rect r = gauge.GetCurRect();
    painter.DrawText(r.right + 4 * painter.PixelSize(), r.bottom, text, gauge.GetTextColor(), gauge.GetFontSize(),
                     ZTA_BOTTOMLEFT);
}

}  // namespace

CLineGauge::CLineGauge(int subclassType, int curveType) : CCurveCal(subclassType, curveType) {}

int CLineGauge::Create(CDelegate* delegate, const char* name, int width, int height)
{
    const int ok = CCurveCal::Create(delegate, name, width, height);
    OnGeometryChanged();
    return ok;
}

void CLineGauge::SetValueText(double value, bool isLength)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f %s", value, isLength ? UnitName().c_str() : "");
    m_text = buf;
    while (!m_text.empty() && m_text.back() == ' ')
        m_text.pop_back();
}

int CLineGauge::SerializeBody(ZkStream* stream, int read)
{
    return CCurveCal::SerializeBody(stream, read) && SerializeAppearance(stream, read, &m_appearance);
}

void CLineGauge::Draw(ZkPainter& painter) const
{
    CCurveCal::Draw(painter);
    DrawValue(painter, *this, m_text, m_appearance);
}

CAngleGauge::CAngleGauge(int subclassType, int curveType) : CCurveCal(subclassType, curveType) {}

int CAngleGauge::Create(CDelegate* delegate, const char* name, int width, int height)
{
    const int ok = CCurveCal::Create(delegate, name, width, height);
    OnGeometryChanged();
    return ok;
}

void CAngleGauge::SetAngle(double degrees)
{
    m_value = degrees;
    m_result.Clear();
    m_result.SetReal("angle", degrees);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f°", degrees);
    m_text = buf;
}

int CAngleGauge::SerializeBody(ZkStream* stream, int read)
{
    return CCurveCal::SerializeBody(stream, read) && SerializeAppearance(stream, read, &m_appearance);
}

void CAngleGauge::DrawAngleArc(ZkPainter& painter, __zk_point_f64_ apex, double a0, double sweep) const
{
    painter.SetPen(m_borderColor, 1, ZLT_SOLID);
    painter.DrawArc(apex.x, apex.y, 20.0 * painter.PixelSize(), a0, sweep, false);
}

void CAngleGauge::Draw(ZkPainter& painter) const
{
    CCurveCal::Draw(painter);
    DrawValue(painter, *this, m_text, m_appearance);
}

CAreaGauge::CAreaGauge(int subclassType, int pickType) : CAreaCal(subclassType, pickType)
{
    m_displayStyle = 9;
    m_bodyColor = {0, 128, 255, 192};
}

int CAreaGauge::Create(CDelegate* delegate, const char* name, int width, int height)
{
    const int ok = CAreaCal::Create(delegate, name, width, height);
    OnGeometryChanged();
    return ok;
}

void CAreaGauge::Calculate()
{
    m_result.Clear();
    const double area = AreaOf(Area());
    m_result.SetReal("area", area);
    m_result.SetReal("perimeter", Length(Perimeter()));
    const __zk_rect r = GetCurRect();
    m_result.SetReal("cx", Length((r.left + r.right) / 2.0));
    m_result.SetReal("cy", Length((r.top + r.bottom) / 2.0));
    AddReadings();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f %s²", area, UnitName().c_str());
    m_text = buf;
}

int CAreaGauge::SerializeBody(ZkStream* stream, int read)
{
    return CAreaCal::SerializeBody(stream, read) && SerializeAppearance(stream, read, &m_appearance);
}

void CAreaGauge::Draw(ZkPainter& painter) const
{
    CAreaCal::Draw(painter);
    DrawValue(painter, *this, m_text, m_appearance);
}
