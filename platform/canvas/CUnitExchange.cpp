// Pixel-to-unit conversion of the sight.
#include "CUnitExchange.h"

#include <cmath>

namespace {

struct UnitRow {
    int unit;
    double millimetres;
    const char* fullName;
    const char* shortName;
};

// Rows are looked up by their `unit` code rather than by array index. The reference and pixel rows
// carry 0 mm, which tells the converters to skip the physical scaling.
constexpr UnitRow kUnits[] = {
    {-1, 0.0, "参考比例", "ref"},       {0, 0.0, "像素(pix)", "pix"},   {1, 1.0, "毫米(mm)", "mm"},
    {2, 25.4, "英寸(inch)", "inch"},    {3, 10.0, "厘米(cm)", "cm"},     {4, 1000.0, "米(m)", "m"},
    {5, 1.0e6, "千米(km)", "km"},        {6, 1.0e-3, "微米(um)", "um"},  {7, 1.0e-6, "纳米(nm)", "nm"},
};

const UnitRow& Row(int unit)
{
    for (const UnitRow& r : kUnits) {
        if (r.unit == unit)
            return r;
    }
    // An unknown code falls back to the pixel row, so it converts and prints as pixels.
    return kUnits[1];
}

bool Usable(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

void CUnitExchange::SetScaleEx(double x, double y)
{
    // Each axis is checked on its own, so SetScaleEx(0.02, -1) updates x and keeps the old y.
    if (Usable(x))
        m_scaleX = x;
    if (Usable(y))
        m_scaleY = y;
}

void CUnitExchange::SetReferArea(double pixels) { m_referArea = Usable(pixels) ? pixels : 1.0; }
void CUnitExchange::SetReferLength(double pixels) { m_referLength = Usable(pixels) ? pixels : 1.0; }

double CUnitExchange::UnitMillimetres() const { return Row(m_unit).millimetres; }

double CUnitExchange::GetRealVal(double pixels, int dims, int axis) const
{
    if (dims != 1 && dims != 2)
        return pixels;
    if (m_unit == -1)
        return dims == 1 ? pixels / m_referLength : pixels / m_referArea;
    const double mm = UnitMillimetres();
    if (mm <= 0.0)
        return pixels;
    if (dims == 2)
        return pixels * m_scaleX * m_scaleY / (mm * mm);
    // An isotropic length uses the geometric mean of the scales: scales 0.5 and 2 give s = 1, so
    // 10 pixels read 10 mm.
    const double s = axis == 1 ? m_scaleX : axis == 2 ? m_scaleY : std::sqrt(m_scaleX * m_scaleY);
    return pixels * s / mm;
}

double CUnitExchange::GetRealLength(double dx, double dy) const
{
    const double mm = UnitMillimetres();
    // Reference and pixel units fall back to the plain pixel length of the vector.
    if (m_unit == -1 || mm <= 0.0)
        return GetRealVal(std::hypot(dx, dy), 1, 0);
    // Each component is scaled before hypot: dx 3, dy 4 with scales 1 and 2 in mm gives hypot(3,
    // 8).
    return std::hypot(dx * m_scaleX, dy * m_scaleY) / mm;
}

std::string CUnitExchange::GetText(int form) const { return UnitText(m_unit, form); }

std::string CUnitExchange::UnitText(int unit, int form)
{
    const UnitRow& r = Row(unit);
    return form == 0 ? r.fullName : r.shortName;
}

void CUnitExchange::Reset() { *this = CUnitExchange(); }
