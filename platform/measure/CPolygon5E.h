// The CPolygon5E measuring element.
#pragma once

#include "ZkRegularPolygonGauge.h"

/// 1809: a regular polygon of 5 corners; reads "side".
class CPolygon5E : public ZkRegularPolygonGauge {
public:
    CPolygon5E();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CPolygon5E(const CPolygon5E&) = default;
};
