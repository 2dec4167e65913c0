// Recalculating measuring elements in the sight's unit.
#include "MeasureCalc.h"

#include "CUCObj.h"

void RecalcMeasureElement(CUCObj* element, CUnitExchange* unit)
{
    // The measuring-element classes are bound here once their layer provides a calculation entry.
    (void)element;
    (void)unit;
}
