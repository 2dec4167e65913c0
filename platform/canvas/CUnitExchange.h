// Conversion of pixel measurements into the sight's unit.
#pragma once

#include <string>

/// Units (`GetUnit`): -1 reference scale, 0 pixel, 1 mm, 2 inch, 3 cm, 4 m, 5 km, 6 um, 7 nm.
///
/// Conversion: the scales are millimetres per pixel along x and y (default 1, 1). A length of
/// n pixels in unit u >= 1 is n * s / f(u) with s = sqrt(scaleX * scaleY) (or the exact
/// per-axis form of `GetRealLength`) and f(u) the unit's size in mm; an area uses scaleX *
/// scaleY and f(u) squared. Unit 0 gives pixels. Unit -1 divides by the reference length in
/// pixels (lengths) or the reference area in pixels (areas), so the reference shape reads 1.
/// Angles never change. An unknown unit reads as pixels. Thread: the UI thread; readers on
/// other threads take the view's UI lock.
class CUnitExchange {
public:
    int GetUnit() const { return m_unit; }
    void SetUnit(int unit) { m_unit = unit; }
    double GetScale(int axis) const { return axis == 0 ? m_scaleX : m_scaleY; }
    /// Non-positive or non-finite scales are ignored.
    void SetScaleEx(double x, double y);
    double GetReferArea() const { return m_referArea; }
    double GetReferLength() const { return m_referLength; }
    /// Values at or below 0 (and non-finite ones) become 1, so the reference never divides by zero.
    void SetReferArea(double pixels);
    void SetReferLength(double pixels);

    /// A pixel quantity in the unit: `dims` 1 a length, 2 an area, 0 returned as is;
    /// `axis` 0 isotropic, 1 along x, 2 along y (lengths only).
    double GetRealVal(double pixels, int dims, int axis) const;
    /// Exact length of a pixel vector (dx, dy) in the unit, using both scales.
    double GetRealLength(double dx, double dy) const;
    /// 0: the unit's full name, e.g. "毫米(mm)"; 1: its short name, e.g. "mm".
    std::string GetText(int form) const;
    /// Full name of any unit code; unknown codes read "像素(pix)".
    static std::string UnitText(int unit, int form);
    void Reset();

private:
    double UnitMillimetres() const;
    int m_unit = 0;
    double m_referArea = 1.0;
    double m_referLength = 1.0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
};
