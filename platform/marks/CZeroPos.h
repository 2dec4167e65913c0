// The zero-position mark: axes through a point.
#pragma once

#include "CIndicater.h"

/// -4084: the zero position: axes through the client rectangle's centre.
class CZeroPos : public CIndicater {
public:
    CZeroPos();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;

protected:
    CZeroPos(const CZeroPos&) = default;
    _zk_dim_ DefaultSize() const override { return {60, 60}; }
};
