// The CTriangleEq measuring element.
#pragma once

#include "ZkRegularPolygonGauge.h"

/// 1804: a regular polygon of 3 corners; reads "side".
class CTriangleEq : public ZkRegularPolygonGauge {
public:
    CTriangleEq();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CTriangleEq(const CTriangleEq&) = default;
};
