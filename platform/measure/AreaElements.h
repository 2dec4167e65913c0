// The area measuring elements (kinds 1802 to 1858): areas of drawn shapes in the sight's unit.
#pragma once

#include "CLineGauge.h"

/// 1802: a rectangle (left, top, right, bottom); reads "width" and "height" too.
class CRectMv : public CAreaGauge {
public:
    CRectMv();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CRectMv(const CRectMv&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};

/// 1803: a square: the rectangle keeps equal sides (the longer one); reads "side".
class CSquare : public CAreaGauge {
public:
    CSquare();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CSquare(const CSquare&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};

/// 1807: any triangle (three vertices).
class CTriangle : public CAreaGauge {
public:
    CTriangle();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CTriangle(const CTriangle&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};

/// 1808: a turned rectangle: vertices 0 and 1 fix one side, vertex 2 the other side's length; reads "width" and "height".
class CRectAny : public CAreaGauge {
public:
    CRectAny();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CRectAny(const CRectAny&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};

/// 1812: any polygon of three or more vertices.
class CFreePolygon : public CAreaGauge {
public:
    CFreePolygon();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CFreePolygon(const CFreePolygon&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};

/// 1852: a circle (cx, cy, r, r); reads "radius" and "diameter".
class CCircle : public CAreaGauge {
public:
    CCircle();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CCircle(const CCircle&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};

/// 1855: a sector (cx, cy, r, start, end); reads "radius" and "sweep".
class CSector : public CAreaGauge {
public:
    CSector();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CSector(const CSector&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};

/// 1856: an ellipse (cx, cy, rx, ry, angle); reads "rx" and "ry".
class CEllipse : public CAreaGauge {
public:
    CEllipse();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CEllipse(const CEllipse&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};

/// 1857: an annulus (cx, cy, inner r, outer r); reads "width", "inner" and "outer".
class CAnnulus : public CAreaGauge {
public:
    CAnnulus();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CAnnulus(const CAnnulus&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};

/// 1858: part of an annulus (cx, cy, inner r, outer r, start, end); reads "width" and "sweep".
class CRing : public CAreaGauge {
public:
    CRing();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CRing(const CRing&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};

/// Base of the regular polygons: the vertices stay on one circle about their centre, evenly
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

/// 1804: a regular polygon of 3 corners; reads "side".
class CTriangleEq : public ZkRegularPolygonGauge {
public:
    CTriangleEq();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CTriangleEq(const CTriangleEq&) = default;
};

/// 1809: a regular polygon of 5 corners; reads "side".
class CPolygon5E : public ZkRegularPolygonGauge {
public:
    CPolygon5E();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CPolygon5E(const CPolygon5E&) = default;
};

/// 1810: a regular polygon of 6 corners; reads "side".
class CPolygon6E : public ZkRegularPolygonGauge {
public:
    CPolygon6E();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CPolygon6E(const CPolygon6E&) = default;
};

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

/// 1853: the circle through three drawn points (collinear points keep the previous circle).
class CCircle3P : public ZkPointCircleGauge {
public:
    CCircle3P();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CCircle3P(const CCircle3P&) = default;
    bool Fit() override;
};

/// 1854: the circle on two drawn points as the ends of a diameter.
class CCircle2P : public ZkPointCircleGauge {
public:
    CCircle2P();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CCircle2P(const CCircle2P&) = default;
    bool Fit() override;
};
