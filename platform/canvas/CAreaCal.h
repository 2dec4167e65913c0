// The area caliber: a caliber over one picking shape (rectangle, circle, polygon, ...).
#pragma once

#include "CCaliber.h"
#include "ZkGeometryValues.h"

/// Picking-shape types (`zpkGetType`) and their geometry values:
/// rect: left, top, right, bottom; circle: cx, cy, r (and r again); annulus: cx, cy, inner r,
/// outer r; torus: cx, cy, inner r, outer r, start angle, end angle; polygon: x0, y0, x1, y1,
/// ...; ellipse: cx, cy, rx, ry, angle; sector: cx, cy, r, start angle, end angle (degrees,
/// sense of `zkGetNormalAngle`, end above start); custom: polygon vertices as for polygon.
enum ZkPickType : int {
    ZPK_RECT = 0, ZPK_CIRCLE = 1, ZPK_ANNULUS = 2, ZPK_TORUS = 3, ZPK_POLYGON = 4,
    ZPK_ELLIPSE = 5, ZPK_SECTOR = 6, ZPK_CUSTOM = 101,
};

/// A caliber whose geometry is an area. Tools cut their image from it (`GetImage`), area
/// measuring elements measure it. Thread: as `CUCObj`.
class CAreaCal : public CCaliber {
public:
    CAreaCal(int subclassType, int pickType);
    ~CAreaCal() override;

    int GetShape() const { return m_pickType; }
    /// Changes the shape type and gives it a default geometry inside the client rectangle.
    void SetShape(int pickType);
    /// Sets geometry value `index`; `update` non-zero recomputes the bounding rectangle and
    /// calls `OnGeometryChanged`. Ignored for a value that is no coordinate (BodyReadRules) and
    /// for an index past the shape's fixed count; a polygon grows by whole points.
    void SetGeometryAt(int index, double value, int update);
    double GetGeometryAt(int index) const { return index < 0 ? 0.0 : m_geom.At(static_cast<std::size_t>(index)); }
    int GetGeometryCount() const { return static_cast<int>(m_geom.values.size()); }
    /// Replaces the vertices of a polygon shape (n >= 3; ignored otherwise) and updates.
    void SetAdaptVertex(const __zk_point_* points, int count);
    int GetDisplayStyle() const { return m_displayStyle; }
    void SetDisplayStyle(int style) { m_displayStyle = style; }
    /// The picking handle for `zpk...` queries (this object).
    const CAreaCal* GetHandle() const { return this; }
    /// The part of the last shot image under the area's bounding rectangle (owned by this
    /// object, replaced by the next `Shot`); null before a shot or when the area lies outside.
    ZkImage GetImage() const { return m_areaImage; }

    /// Area in square canvas pixels.
    double Area() const;
    /// Perimeter in canvas pixels.
    double Perimeter() const;
    bool Contains(__zk_point_f64_ point) const;
    /// Points of the outline, closed implicitly; arcs approximated by short segments.
    std::vector<__zk_point_f64_> Outline() const;

    void SetClientRect(int x, int y, int width, int height) override;
    void Destroy(int flags) override;
    void Shot(ZkImage image) override;
    void Draw(ZkPainter& painter) const override;
    int HitTest(__zk_point_f64_ point, double margin) const override;
    int GetHandleCount() const override;
    __zk_point_f64_ GetHandlePos(int index) const override;
    void MoveHandle(int index, __zk_point_f64_ point) override;

protected:
    CAreaCal(const CAreaCal& other);
    int SerializeBody(ZkStream* stream, int read) override;
    void SaveGeometry(std::vector<double>* out) const override;
    void RestoreGeometry(const std::vector<double>& in, std::size_t* pos) override;
    void TranslateGeometry(double dx, double dy) override;
    void RotateGeometry(double cx, double cy, double angleDeg) override;
    /// Called after every updating geometry change; area elements recalculate here.
    virtual void OnGeometryChanged() {}
    /// The fill of display style 1 ("solid"): the body colour as it stands.
    virtual __zk_rgba_ SolidFillColor() const { return FillColor(); }
    /// Keeps the bounding rectangle and point layout in step with the values.
    void SyncFromGeometry();

    int m_pickType;
    ZkGeometryValues m_geom;
    int m_displayStyle = 0;
    ZkImage m_areaImage = nullptr;  ///< owned
};

int zpkGetType(const CAreaCal* handle);           ///< -1 for null
int zpkGetGeometryCount(const CAreaCal* handle);  ///< 0 for null
double zpkGetGeometry(const CAreaCal* handle, int index);
