// The cross-hair mark at a position.
#pragma once

#include "CIndicater.h"

/// -4095: a cross-hair at a position, drawn in the body colour.
class CMark : public CIndicater {
public:
    CMark();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;
    /// The marked position (the centre of the client rectangle).
    __zk_point_ GetCurPos() const;
    void SetCurPos(int x, int y);

protected:
    CMark(const CMark&) = default;
    _zk_dim_ DefaultSize() const override { return {30, 30}; }
};
