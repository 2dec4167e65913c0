// The point mark at a position: an inner figure on the position and an outer one around it.
#pragma once

#include "CIndicater.h"

/// Inner styles of the point mark (`SetInnerStyle`): the figure on the position.
enum ZkMarkInner : int { ZMI_NONE = 0, ZMI_DOT = 1, ZMI_CROSS = 2, ZMI_DIAGONAL = 3, ZMI_SQUARE = 4 };
/// Outer style bits (`SetOuterStyle`): figures around the position, filling the client rectangle.
enum ZkMarkOuter : int { ZMO_RECT = 0x10000, ZMO_DIAMOND = 0x20000, ZMO_CIRCLE = 0x40000 };

/// -4095: a point mark, drawn in the body colour. Centred (the default), its position is the
/// centre of the client rectangle; otherwise the rectangle hangs from the position at its
/// top-left corner. The figures always sit at the rectangle's centre. Thread: as `CUCObj`.
class CMark : public CIndicater {
public:
    CMark();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;
    /// The marked position.
    __zk_point_ GetCurPos() const;
    void SetCurPos(int x, int y);
    int GetInnerStyle() const { return m_innerStyle; }
    /// One of `ZkMarkInner`; any other value draws no inner figure.
    void SetInnerStyle(int style) { m_innerStyle = style; }
    int GetOuterStyle() const { return m_outerStyle; }
    /// `ZkMarkOuter` bits; other bits are ignored.
    void SetOuterStyle(int style) { m_outerStyle = style; }
    bool IsCentered() const { return m_centered; }
    /// Whether the position is the rectangle's centre; the rectangle stays where it is.
    void SetCentered(bool centered) { m_centered = centered; }

protected:
    CMark(const CMark&) = default;
    _zk_dim_ DefaultSize() const override { return {30, 30}; }
    int SerializeBody(ZkStream* stream, int read) override;

private:
    int m_innerStyle = ZMI_CROSS;
    int m_outerStyle = 0;
    bool m_centered = true;
};
