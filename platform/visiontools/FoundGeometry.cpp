// Drawing a tool's last result.
#include "FoundGeometry.h"

#include "ZkPainter.h"

// Marks each point with a cross whose arm is 4 × painter.PixelSize(). Each circle is drawn as an
// unrotated ellipse with both radii equal to r.
void FoundGeometry::Draw(ZkPainter& painter) const
{
    painter.SetPen(zkRgba(255, 0, 255), 1, 0);
    painter.SetBrush(zkRgba(0, 0, 0), false);
    const double arm = 4.0 * painter.PixelSize();
    for (const __zk_point_f64_& p : points) {
        painter.DrawLine(p.x - arm, p.y, p.x + arm, p.y);
        painter.DrawLine(p.x, p.y - arm, p.x, p.y + arm);
    }
    for (const auto& s : segments)
        painter.DrawLine(s[0], s[1], s[2], s[3]);
    for (const auto& c : circles)
        painter.DrawEllipse(c[0], c[1], c[2], c[2], 0.0);
}
