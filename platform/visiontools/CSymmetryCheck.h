// The CSymmetryCheck tool base: checks the symmetry of two edges about its centre line.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"
#include "FoundGeometry.h"

/// Base of the tool that checks the symmetry of two edges about its centre line. Thread:
/// as `CUCObj`.
class CSymmetryCheck : public CVisionTool<CAreaCal> {
public:
    explicit CSymmetryCheck(int subclassType);

protected:
    CSymmetryCheck(const CSymmetryCheck& other) = default;
    bool InspectShot(int* code) override;
    void Draw(ZkPainter& painter) const override
    {
        CVisionTool<CAreaCal>::Draw(painter);
        m_found.Draw(painter);
    }

    FoundGeometry m_found;
};
