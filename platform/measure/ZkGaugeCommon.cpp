// Unit conversion and unit names of the measuring elements.
#include "ZkGaugeCommon.h"
#include "CUnitExchange.h"

#include <cmath>

double ZkGaugeCommon::Length(double pixels) const
{
    // Without a unit exchange the value passes through in pixels, so a 5-pixel length reads 5.
    return m_exchange ? m_exchange->GetRealVal(pixels, 1, 0) : pixels;
}

double ZkGaugeCommon::LengthXY(double dx, double dy) const
{
    // Without an exchange this is the plain pixel distance: dx 3 and dy 4 give 5.
    return m_exchange ? m_exchange->GetRealLength(dx, dy) : std::hypot(dx, dy);
}

double ZkGaugeCommon::AreaOf(double pixels) const { return m_exchange ? m_exchange->GetRealVal(pixels, 2, 0) : pixels; }

std::string ZkGaugeCommon::UnitName() const { return m_exchange ? m_exchange->GetText(1) : "pix"; }
