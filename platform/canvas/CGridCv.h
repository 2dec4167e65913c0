// The grid overlay of a camera view.
#pragma once

#include "CIndicater.h"

/// Evenly spaced grid lines over the whole canvas in the body colour. Thread: UI.
class CGridCv : public CIndicater {
public:
    CGridCv();
    /// Rows and columns of cells; values below 1 draw no lines in that direction.
    void SetDims(int rows, int cols);
    int GetRows() const { return m_rows; }
    int GetCols() const { return m_cols; }
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;

private:
    CGridCv(const CGridCv&) = default;
    int m_rows = 0;
    int m_cols = 0;
};
