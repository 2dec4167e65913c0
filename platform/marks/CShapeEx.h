// The shape mark: a filled rectangle, ellipse, triangle, diamond or cross.
#pragma once

#include "CIndicater.h"

#include <vector>

/// Shape types of `CShapeEx`.
enum ZkShapeType : int { ZST_RECT = 0, ZST_ELLIPSE = 1, ZST_TRIANGLE = 2, ZST_DIAMOND = 3, ZST_CROSS = 4 };

/// -4055: a filled shape over the client rectangle.
class CShapeEx : public CIndicater {
public:
    CShapeEx();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;
    int GetShapeType() const { return m_shapeType; }
    /// Unknown types draw a rectangle.
    void SetShapeType(int type) { m_shapeType = type; }
    /// Rebuilds the drawn outline after the type or rectangle changed; `flags` has no effect.
    void UpdateMask(int flags);

protected:
    CShapeEx(const CShapeEx&) = default;
    int SerializeBody(ZkStream* stream, int read) override;
    int m_shapeType = ZST_RECT;
    std::vector<__zk_point_f64_> m_outline;
};
