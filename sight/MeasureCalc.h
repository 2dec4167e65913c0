// Binding a measuring element to the sight's unit exchange and letting it calculate.
#pragma once

class CUCObj;
class CUnitExchange;

/// Points the measuring element's unit reference at `unit` and recalculates it by its family
/// (line, angle or area). Other objects are left alone.
void RecalcMeasureElement(CUCObj* element, CUnitExchange* unit);
