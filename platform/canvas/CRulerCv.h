// The coordinate-ruler overlay of a camera view.
#pragma once

#include "CIndicater.h"

/// Tick marks along the top and left edges of the canvas every `spaceX`/`spaceY` canvas
/// pixels, with a number at every fifth tick. Thread: UI.
class CRulerCv : public CIndicater {
public:
    CRulerCv();
    /// Spaces below 2 pixels fall back to 50.
    void SetSpaces(int x, int y);
    int GetSpaceX() const { return m_spaceX; }
    int GetSpaceY() const { return m_spaceY; }
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;

private:
    CRulerCv(const CRulerCv&) = default;
    int m_spaceX = 50;
    int m_spaceY = 50;
};
