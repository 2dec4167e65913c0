// The base of the regular polygon elements: vertices evenly on one circle.
#pragma once

#include "CAreaGauge.h"

/// spaced; dragging a vertex sets radius and phase.
class ZkRegularPolygonGauge : public CAreaGauge {
public:
    ZkRegularPolygonGauge(int subclassType, int corners);
    void MoveHandle(int index, __zk_point_f64_ point) override;

protected:
    ZkRegularPolygonGauge(const ZkRegularPolygonGauge&) = default;
    void AddReadings() override;
    void SetClientRect(int x, int y, int width, int height) override;
    /// Places the vertices about (cx, cy) with vertex `anchor` at `radius` and `phase` degrees.
    void Regenerate(double cx, double cy, double radius, double phase, int anchor);
    int m_corners;
};
