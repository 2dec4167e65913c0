// The base of the area measuring elements.
#pragma once

#include "CAreaCal.h"
#include "ZkGaugeCommon.h"

#include <string>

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
