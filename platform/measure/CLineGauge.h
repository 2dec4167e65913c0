// The base of the line measuring elements; includes the angle and area bases the sight uses with it.
#pragma once

#include "CAngleGauge.h"
#include "CAreaGauge.h"
#include "CCurveCal.h"
#include "ZkGaugeCommon.h"

#include <string>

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
