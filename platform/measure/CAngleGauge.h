// The base of the angle measuring elements.
#pragma once

#include "CCurveCal.h"
#include "ZkGaugeCommon.h"

#include <string>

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
