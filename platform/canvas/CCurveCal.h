// The curve caliber: a caliber over one cutting curve (point, line, arc, polyline, ...).
#pragma once

#include "CCaliber.h"
#include "ZkGeometryValues.h"

/// Cutting-curve types (`zctGetType`) and their geometry values:
/// point: x, y; line: x0, y0, x1, y1; arc: cx, cy, r, start angle, end angle (degrees, sense of
/// `zkGetNormalAngle`, end above start); circle line: cx, cy, r; cocircle: cx, cy, r1, r2;
/// rake: x0, y0, x1, y1, teeth; spoke: cx, cy, r1, r2, spokes; polyline: x0, y0, x1, y1, ...;
/// ellipse: cx, cy, rx, ry, angle; any two: x0, y0, x1, y1, x2, y2, x3, y3 (two segments);
/// closed polyline: as polyline.
enum ZkCurveType : int {
    ZCT_POINT = 0, ZCT_LINE = 1, ZCT_ARC = 2, ZCT_CIRCLE = 3, ZCT_COCIRCLE = 4, ZCT_RAKE = 5,
    ZCT_SPOKE = 6, ZCT_POLYLINE = 7, ZCT_ELLIPSE = 8, ZCT_ANYTWO = 9, ZCT_CLOSED_POLYLINE = 10,
};

/// A caliber whose geometry is a curve. Line and angle measuring elements build on it.
/// Thread: as `CUCObj`.
class CCurveCal : public CCaliber {
public:
    CCurveCal(int subclassType, int curveType);

    int GetCurveType() const { return m_curveType; }
    /// Sets value `index`; `update` non-zero recomputes the bounding rectangle and calls
    /// `OnGeometryChanged`. Ignored for a value that is no coordinate (BodyReadRules) and for an
    /// index past the type's fixed count; a polyline grows by whole points.
    void SetGeometryAt(int index, double value, int update);
    double GetGeometryAt(int index) const { return index < 0 ? 0.0 : m_geom.At(static_cast<std::size_t>(index)); }
    int GetGeometryCount() const { return static_cast<int>(m_geom.values.size()); }
    /// Number of points of a polyline (1 to 2048); existing points are kept.
    void SetSegmentCount(int points);
    int GetPointCount() const { return static_cast<int>(m_geom.PointCount()); }
    __zk_point_f64_ GetPointAt(int index) const { return m_geom.Point(static_cast<std::size_t>(std::max(index, 0))); }
    /// The cutting handle for `zct...` queries (this object).
    const CCurveCal* GetHandle() const { return this; }

    void SetClientRect(int x, int y, int width, int height) override;
    void Draw(ZkPainter& painter) const override;
    int HitTest(__zk_point_f64_ point, double margin) const override;
    int GetHandleCount() const override;
    __zk_point_f64_ GetHandlePos(int index) const override;
    void MoveHandle(int index, __zk_point_f64_ point) override;

protected:
    CCurveCal(const CCurveCal& other) = default;
    int SerializeBody(ZkStream* stream, int read) override;
    void SaveGeometry(std::vector<double>* out) const override;
    void RestoreGeometry(const std::vector<double>& in, std::size_t* pos) override;
    void TranslateGeometry(double dx, double dy) override;
    void RotateGeometry(double cx, double cy, double angleDeg) override;
    /// Called after every updating geometry change; measuring elements recalculate here.
    virtual void OnGeometryChanged() {}
    void SyncFromGeometry();
    /// Points drawn for the curve (arcs as short segments).
    std::vector<__zk_point_f64_> Path() const;
    /// Lays out the point pairs and angle slots of a curve type.
    void SetLayout(int curveType);

    int m_curveType;
    const int m_classCurveType;  ///< the type the class was made with; a stored body must match it
    ZkGeometryValues m_geom;
};

int zctGetType(const CCurveCal* handle);           ///< -1 for null
int zctGetGeometryCount(const CCurveCal* handle);  ///< 0 for null
double zctGetGeometry(const CCurveCal* handle, int index);
