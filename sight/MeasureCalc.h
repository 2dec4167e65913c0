// Binding a measuring element to the sight's unit exchange and letting it calculate.
#pragma once

class CUCObj;
class CUnitExchange;
class ZkGaugeCommon;

/// The gauge part (appearance style, unit) of a measuring element; null for other objects.
ZkGaugeCommon* MeasureGaugeOf(CUCObj* element);

/// Points the measuring element's unit reference at `unit` and recalculates it by its family
/// (line, angle or area). Other objects are left alone.
void RecalcMeasureElement(CUCObj* element, CUnitExchange* unit);
/// Shows or hides the text of a measuring element (bit 2 of its appearance style); other objects
/// are left alone.
void SetMeasureTextShown(CUCObj* element, bool shown);
