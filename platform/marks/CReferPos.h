// The reference-position mark: a circle with a cross.
#pragma once

#include "CIndicater.h"

/// -4083: a reference position: a circle with a cross at the client rectangle's centre.
class CReferPos : public CIndicater {
public:
    CReferPos();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;

protected:
    CReferPos(const CReferPos&) = default;
    _zk_dim_ DefaultSize() const override { return {40, 40}; }
};
