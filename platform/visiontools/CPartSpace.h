// The CPartSpace tool base: measures the widths of parts and the spaces between them across its area.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"
#include "FoundGeometry.h"

/// Base of the tool that measures the widths of parts and the spaces between them across its area; holds its
/// settings. Thread: as `CUCObj`.
class CPartSpace : public CVisionTool<CAreaCal> {
public:
    explicit CPartSpace(int subclassType);

protected:
    CPartSpace(const CPartSpace& other) = default;
    bool InspectShot(int* code) override;
    void Draw(ZkPainter& painter) const override
    {
        CVisionTool<CAreaCal>::Draw(painter);
        m_found.Draw(painter);
    }

    FoundGeometry m_found;
};
