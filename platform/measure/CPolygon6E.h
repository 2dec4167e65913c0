// The CPolygon6E measuring element.
#pragma once

#include "ZkRegularPolygonGauge.h"

/// 1810: a regular polygon of 6 corners; reads "side".
class CPolygon6E : public ZkRegularPolygonGauge {
public:
    CPolygon6E();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CPolygon6E(const CPolygon6E&) = default;
};
