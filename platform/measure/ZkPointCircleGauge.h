// The base of the circle elements fixed by drawn points.
#pragma once

#include "CAreaGauge.h"

/// Base of the circles fixed by drawn points: the points are the handles, the circle follows.
class ZkPointCircleGauge : public CAreaGauge {
public:
    ZkPointCircleGauge(int subclassType, int points);
    /// Sets drawn point `index` (canvas pixels) and recomputes the circle.
    void SetPoint(int index, __zk_point_f64_ point);
    __zk_point_f64_ GetPoint(int index) const;
    int GetHandleCount() const override { return static_cast<int>(m_points.size()); }
    __zk_point_f64_ GetHandlePos(int index) const override { return GetPoint(index); }
    void MoveHandle(int index, __zk_point_f64_ point) override { SetPoint(index, point); }

protected:
    ZkPointCircleGauge(const ZkPointCircleGauge&) = default;
    void AddReadings() override;
    void SetClientRect(int x, int y, int width, int height) override;
    int SerializeBody(ZkStream* stream, int read) override;
    void SaveGeometry(std::vector<double>* out) const override;
    void RestoreGeometry(const std::vector<double>& in, std::size_t* pos) override;
    void TranslateGeometry(double dx, double dy) override;
    void RotateGeometry(double cx, double cy, double angleDeg) override;
    /// Circle from the points; false (circle unchanged) when they fix none.
    virtual bool Fit() = 0;
    std::vector<__zk_point_f64_> m_points;
};
