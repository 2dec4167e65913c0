// The CBarcode tool base: reads one-dimensional or two-dimensional codes in its area.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"

#include <vector>

/// Base of the tool that reads the codes of its chosen symbology in its area (kind 1126:
/// one-dimensional codes through zbar; 1127: QR through zbar and Data Matrix through libdmtx);
/// readings count, text[], symbology[], box[] (image pixels). It passes with at least "count"
/// codes, each equal to "expected" when that is set. Thread: as `CUCObj`.
class CBarcode : public CVisionTool<CAreaCal> {
public:
    explicit CBarcode(int subclassType);

protected:
    CBarcode(const CBarcode& other) = default;
    bool InspectShot(int* code) override;
    void Draw(ZkPainter& painter) const override;
    /// Style 1, which a run gives the tool, tints its area at most a quarter opaque: the code it
    /// reads stays in sight.
    __zk_rgba_ SolidFillColor() const override;

private:
    std::vector<__zk_rect> m_boxes;  ///< last codes, for drawing
};
