// Binding measuring elements to the sight's unit exchange, recalculating them and their text bit.
#include "MeasureCalc.h"

#include "CLineGauge.h"
#include "VisionToolKindTable.h"

ZkGaugeCommon* MeasureGaugeOf(CUCObj* element)
{
    // The kind check comes before the casts, so an object whose kind is in no measure family gives
    // null whatever its class.
    if (!element || MeasureFamilyOf(element->GetSubclassType()) == MeasureFamily::None)
        return nullptr;
    if (auto* line = dynamic_cast<CLineGauge*>(element))
        return line;
    if (auto* angle = dynamic_cast<CAngleGauge*>(element))
        return angle;
    // Null when the element is none of the three gauge classes.
    return dynamic_cast<CAreaGauge*>(element);
}

void RecalcMeasureElement(CUCObj* element, CUnitExchange* unit)
{
    ZkGaugeCommon* gauge = MeasureGaugeOf(element);
    if (!gauge)
        return;
    // The unit is set before the calculation, so the value comes out in the new unit.
    gauge->SetUnitExchange(unit);
    if (auto* line = dynamic_cast<CLineGauge*>(element))
        line->Calculate();
    else if (auto* angle = dynamic_cast<CAngleGauge*>(element))
        angle->CalcValue();
    else if (auto* area = dynamic_cast<CAreaGauge*>(element))
        area->Calculate();
}

void SetMeasureTextShown(CUCObj* element, bool shown)
{
    if (ZkGaugeCommon* gauge = MeasureGaugeOf(element)) {
        const int style = gauge->GetAppearanceStyle();
        // Only the ZGS_SHOW_VALUE bit changes; all other style bits are kept.
        gauge->SetAppearanceStyle(shown ? style | ZGS_SHOW_VALUE : style & ~ZGS_SHOW_VALUE);
    }
}
