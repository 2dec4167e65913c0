// The grid overlay: lines dividing the canvas into rows and columns.
#include "CGridCv.h"
#include "ZkPainter.h"

#include <algorithm>

CGridCv::CGridCv() : CIndicater(-1) { m_visible = false; }

void CGridCv::SetDims(int rows, int cols)
{
    m_rows = std::clamp(rows, 0, 1000);
    m_cols = std::clamp(cols, 0, 1000);
}

CUCObj* CGridCv::Clone(CDelegate* delegate) const { return FinishClone(new CGridCv(*this), delegate); }

void CGridCv::Draw(ZkPainter& painter) const
{
    // the grid spans the client rectangle, which the view sets to the canvas
    const double l = m_rect.left, t = m_rect.top, r = m_rect.right + 1, b = m_rect.bottom + 1;
    painter.SetPen(m_bodyColor, m_lineWidth, m_lineType);
    for (int i = 1; i < m_rows; ++i)
        painter.DrawLine(l, t + (b - t) * i / m_rows, r, t + (b - t) * i / m_rows);
    for (int j = 1; j < m_cols; ++j)
        painter.DrawLine(l + (r - l) * j / m_cols, t, l + (r - l) * j / m_cols, b);
}
