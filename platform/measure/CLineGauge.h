// Bases of the measuring elements: line, angle and area gauges with readings in the sight's unit.
#pragma once

#include "CAreaCal.h"
#include "CCurveCal.h"

#include <string>

class CUnitExchange;

/// Appearance bits (`SetAppearanceStyle`) shared by all gauges.
enum ZkGaugeStyle : int {
    ZGS_SHOW_VALUE = 0x04,  ///< draw the reading next to the element (the settings' show_elem2_text)
};

/// What every gauge adds: a unit-exchange reference, an appearance style and a text form of its
/// reading. Without a unit exchange readings are in pixels.
class ZkGaugeCommon {
public:
    void SetUnitExchange(CUnitExchange* exchange) { m_exchange = exchange; }
    CUnitExchange* GetUnitExchange() const { return m_exchange; }
    int GetAppearanceStyle() const { return m_appearance; }
    void SetAppearanceStyle(int style) { m_appearance = style; }

protected:
    double Length(double pixels) const;
    double LengthXY(double dx, double dy) const;
    double AreaOf(double pixels) const;
    std::string UnitName() const;
    CUnitExchange* m_exchange = nullptr;  ///< borrowed: the sight's exchange
    int m_appearance = ZGS_SHOW_VALUE;
};

/// Line measuring elements (kinds 2306 to 2317). `Calculate` fills the reading record from the
/// geometry; it runs after every geometry change and whenever the sight's unit changes.
class CLineGauge : public CCurveCal, public ZkGaugeCommon {
public:
    CLineGauge(int subclassType, int curveType);
    /// Creates the default shape and calculates it, so a new element has readings at once.
    int Create(CDelegate* delegate, const char* name, int width, int height) override;
    virtual void Calculate() = 0;
    /// The main reading as text, e.g. "12.500 毫米(mm)".
    std::string ToString() const { return m_text; }
    void Draw(ZkPainter& painter) const override;

protected:
    CLineGauge(const CLineGauge&) = default;
    void OnGeometryChanged() override { Calculate(); }
    int SerializeBody(ZkStream* stream, int read) override;
    /// Sets the text form of the main reading.
    void SetValueText(double value, bool isLength);
    std::string m_text;
};

/// Angle measuring elements (kinds 2386 to 2389); angles read in degrees whatever the unit.
class CAngleGauge : public CCurveCal, public ZkGaugeCommon {
public:
    CAngleGauge(int subclassType, int curveType);
    int Create(CDelegate* delegate, const char* name, int width, int height) override;
    virtual void CalcValue() = 0;
    std::string ToString() const { return m_text; }
    double GetAngleValue() const { return m_value; }
    void Draw(ZkPainter& painter) const override;

protected:
    CAngleGauge(const CAngleGauge&) = default;
    void OnGeometryChanged() override { CalcValue(); }
    int SerializeBody(ZkStream* stream, int read) override;
    void SetAngle(double degrees);
    /// Draws the angle's arc of radius `r` at `apex` from direction `a0` sweeping `sweep`.
    void DrawAngleArc(ZkPainter& painter, __zk_point_f64_ apex, double a0, double sweep) const;
    double m_value = 0.0;
    std::string m_text;
};

/// Area measuring elements (kinds 1802 to 1858): area, perimeter and centre in the unit.
class CAreaGauge : public CAreaCal, public ZkGaugeCommon {
public:
    CAreaGauge(int subclassType, int pickType);
    int Create(CDelegate* delegate, const char* name, int width, int height) override;
    /// Recomputes the readings; subclasses that constrain their shape do so first.
    virtual void Calculate();
    std::string ToString() const { return m_text; }
    void Draw(ZkPainter& painter) const override;

protected:
    CAreaGauge(const CAreaGauge&) = default;
    void OnGeometryChanged() override { Calculate(); }
    int SerializeBody(ZkStream* stream, int read) override;
    /// Adds shape-specific readings after the common ones.
    virtual void AddReadings() {}
    std::string m_text;
};
