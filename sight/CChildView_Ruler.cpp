// The child view's manual-measuring results: a finished ruler drawing becomes a measuring element.
#include "CChildView.h"

#include "AppGlobals.h"
#include "CSightView.h"
#include "LineElements.h"
#include "AngleElements.h"
#include "AreaElements.h"
#include "ViewTransform.h"

#include <cassert>
#include <cmath>
#include <vector>

namespace {

// The ruler's points in integer canvas coordinates.
std::vector<__zk_point_> CanvasPoints(CEasyRuler& ruler, const ZkgContext* context)
{
    std::vector<__zk_point_> points;
    for (int i = 0; i < ruler.GetVertextCount(); ++i) {
        const __zk_point_ w = ruler.GetVertextAt(i);
        // Each vertex is converted one axis at a time through the view's context.
        points.push_back({zkgConvertXToCanvas(context, w.x), zkgConvertYToCanvas(context, w.y)});
    }
    return points;
}

// A new element created on the view before it takes its shape: creation gives an element its
// default shape, so it must come first.
template <class Element>
Element* New(CSightView& view)
{
    auto* element = new Element;
    element->Create(&view, "", -1, -1);
    return element;
}

}  // namespace

// Turns the ruler's finished drawing into a measuring element of the ruler's type, fills its
// geometry and adds it. When there are too few points or the shape is too small, nothing is added
// and the project stays unmarked.
void CChildView::OnRulerNotify()
{
    CSightView& view = *m_sightView;
    if (!view.m_createAfterRuler)
        return;  // dynamic_create_elem2 0: the drawing is only looked at
    const ZkgContext* context = view.GetDC();
    assert(context);
    CEasyRuler& ruler = *view.GetRuler();
    const std::vector<__zk_point_> p = CanvasPoints(ruler, context);
    // Every case checks n before indexing into p.
    const std::size_t n = p.size();
    switch (ruler.GetRulerType()) {
    case 0: {
        if (n < 2)
            return;
        auto* line = New<CFreeLine>(view);
        // The last argument of SetGeometryAt is 1 only on a shape's final value; earlier values
        // pass 0.
        line->SetGeometryAt(0, p[0].x, 0);
        line->SetGeometryAt(1, p[0].y, 0);
        line->SetGeometryAt(2, p[1].x, 0);
        line->SetGeometryAt(3, p[1].y, 1);
        AddMeasureElement(line, QStringLiteral("line1"), true, true, false);
        break;
    }
    case 1: {
        if (n < 2)
            return;
        auto* poly = New<CPolyLine>(view);
        // There is one segment per drawn point, and point i fills geometry 2i and 2i+1. For
        // example, three points fill indices 0 to 5.
        poly->SetSegmentCount(static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i) {
            poly->SetGeometryAt(static_cast<int>(2 * i), p[i].x, 0);
            poly->SetGeometryAt(static_cast<int>(2 * i + 1), p[i].y, i + 1 == n ? 1 : 0);
        }
        AddMeasureElement(poly, QStringLiteral("poly1"), true, true, false);
        break;
    }
    case 2: {
        if (n < 3)
            return;
        auto* angle = New<CAngleAny>(view);  // the apex is the second point drawn
        angle->SetGeometryAt(2, p[1].x, 0);
        angle->SetGeometryAt(3, p[1].y, 0);
        angle->SetGeometryAt(0, p[0].x, 0);
        angle->SetGeometryAt(1, p[0].y, 0);
        angle->SetGeometryAt(4, p[2].x, 0);
        angle->SetGeometryAt(5, p[2].y, 1);
        AddMeasureElement(angle, QStringLiteral("aany1"), true, true, false);
        break;
    }
    case 3: {
        if (n != 2)
            return;
        // The two points are taken as a diameter. For example, (0,0) and (30,40) give a distance
        // of 50, a radius of 25 and a centre of (15,20). A radius under 8 is dropped.
        const double dx = p[0].x - p[1].x, dy = p[0].y - p[1].y;
        const int r = static_cast<int>(std::sqrt(dx * dx * 1.0 + dy * dy) / 2.0);
        if (r < 8)
            return;
        auto* circle = New<CCircle>(view);
        const int cx = static_cast<int>((p[0].x + p[1].x) / 2.0), cy = static_cast<int>((p[0].y + p[1].y) / 2.0);
        circle->SetGeometryAt(0, static_cast<float>(cx), 0);
        circle->SetGeometryAt(1, static_cast<float>(cy), 0);
        circle->SetGeometryAt(2, static_cast<float>(r), 0);
        circle->SetGeometryAt(3, static_cast<float>(r), 1);
        AddMeasureElement(circle, QStringLiteral("c21"), true, true, false);
        break;
    }
    case 4: {
        if (n != 3)
            return;
        double cx = 0, cy = 0, r = 0;
        const __zk_point_f64_ a{double(p[0].x), double(p[0].y)}, b{double(p[1].x), double(p[1].y)},
            c{double(p[2].x), double(p[2].y)};
        if (!zkCalcArcCenter64(a, b, c, &cx, &cy, &r))
            return;  // collinear points fix no circle
        // The end angle a2 is raised by 360 when needed, so it is not below a0. The middle angle
        // a1 is raised the same way, so it is not below a0.
        double a0 = zkGetNormalAngle(a.y - cy, a.x - cx, 1);
        double a2 = zkGetNormalAngle(c.y - cy, c.x - cx, 1);
        if (a0 > a2)
            a2 += 360.0;
        double a1 = zkGetNormalAngle(b.y - cy, b.x - cx, 1);
        if (a1 < a0)
            a1 += 360.0;
        if (a1 > a2) {
            // drawn the other way round: sweeping from a0 up to a2 would measure the other arc,
            // so the arc through the middle point runs from the end point to the start point
            const double start = a2, end = a0 + 360.0;
            // For example, a0 10, a1 200 and a2 100 become a0 100 and a2 370. If start is 360 or
            // more, 360 is taken off both.
            a0 = start >= 360.0 ? start - 360.0 : start;
            a2 = start >= 360.0 ? end - 360.0 : end;
        }
        auto* arc = New<CArcLine>(view);
        arc->SetGeometryAt(0, cx, 0);
        arc->SetGeometryAt(1, cy, 0);
        arc->SetGeometryAt(2, r, 0);
        arc->SetGeometryAt(3, a0, 0);
        arc->SetGeometryAt(4, a2, 1);
        AddMeasureElement(arc, QStringLiteral("arc1"), true, true, false);
        break;
    }
    case 5: {
        if (n < 3)
            return;
        auto* polygon = New<CFreePolygon>(view);
        // The polygon takes all its points at once instead of value by value.
        polygon->SetAdaptVertex(p.data(), static_cast<int>(n));
        AddMeasureElement(polygon, QStringLiteral("fp"), true, true, false);
        break;
    }
    case 6: {
        const __zk_rect w = ruler.GetRect();
        const __zk_rect r = zkgConvertRectToCanvasEx(context, w);
        // The size test uses the converted rect, while the geometry converts each edge separately.
        // A rect under 5 in either canvas dimension is dropped.
        if (zkgGetRectWidth(r) < 5 || zkgGetRectHeight(r) < 5)
            return;
        auto* rect = New<CRectMv>(view);
        rect->SetGeometryAt(0, zkgConvertXToCanvas(context, w.left), 0);
        rect->SetGeometryAt(1, zkgConvertYToCanvas(context, w.top), 0);
        rect->SetGeometryAt(2, zkgConvertXToCanvas(context, w.right), 0);
        rect->SetGeometryAt(3, zkgConvertYToCanvas(context, w.bottom), 1);
        AddMeasureElement(rect, QStringLiteral("rm"), true, true, false);
        break;
    }
    case 8: {
        if (n < 1)
            return;
        auto* point = New<CPointAny>(view);
        point->SetGeometryAt(0, p[0].x, 0);
        point->SetGeometryAt(1, p[0].y, 1);
        // Only the point passes false as AddMeasureElement's fourth argument.
        AddMeasureElement(point, QStringLiteral("pa1"), true, false, false);
        break;
    }
    default: return;  // the magic wand (7) makes no element here
    }
    // This line is reached only after an element was added.
    ProjectModified = true;
}
