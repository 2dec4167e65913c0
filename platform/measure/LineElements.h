// The line measuring elements (kinds 2306 to 2317): lengths and distances between drawn points.
#pragma once

#include "CLineGauge.h"

/// 2306: a segment (x0, y0, x1, y1); reads "length", "dx", "dy" and "angle".
class CFreeLine : public CLineGauge {
public:
    CFreeLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CFreeLine(const CFreeLine&) = default;
    void OnGeometryChanged() override;
};

/// 2307: a horizontal segment; the second point keeps the first's y. Reads "length" (|dx|).
class CHoriLine : public CLineGauge {
public:
    CHoriLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CHoriLine(const CHoriLine&) = default;
    void OnGeometryChanged() override;
};

/// 2308: a vertical segment; the second point keeps the first's x. Reads "length" (|dy|).
class CVertLine : public CLineGauge {
public:
    CVertLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CVertLine(const CVertLine&) = default;
    void OnGeometryChanged() override;
};

/// 2309: rays from a centre (point 0) to each further point; reads "length" per ray and "sum".
class CStarLine : public CLineGauge {
public:
    CStarLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CStarLine(const CStarLine&) = default;
    void OnGeometryChanged() override;
};

/// 2310: a segment with teeth (x0, y0, x1, y1, teeth 2 to 100); reads "length" and "pitch".
class CRakeLine : public CLineGauge {
public:
    CRakeLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CRakeLine(const CRakeLine&) = default;
    void OnGeometryChanged() override;
};

/// 2311: a polyline; reads "length" (total) and "segments".
class CPolyLine : public CLineGauge {
public:
    CPolyLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CPolyLine(const CPolyLine&) = default;
    void OnGeometryChanged() override;
};

/// 2312: a line (points 0, 1) and a point (point 2); reads "length", the distance from the point
/// to the line, and "foot", the foot of the perpendicular.
class CPerpdLine : public CLineGauge {
public:
    CPerpdLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CPerpdLine(const CPerpdLine&) = default;
    void OnGeometryChanged() override;
};

/// 2313: two segments (points 0-1 and 2-3); reads "cross" (intersection of their lines) and
/// "angle" between them; no "cross" when parallel.
class CCrossLine : public CLineGauge {
public:
    CCrossLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CCrossLine(const CCrossLine&) = default;
    void OnGeometryChanged() override;
};

/// 2314: two circles about one centre (cx, cy, r1, r2); reads "length" (r2 - r1), "d1", "d2".
class CCoCircle : public CLineGauge {
public:
    CCoCircle();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CCoCircle(const CCoCircle&) = default;
    void OnGeometryChanged() override;
};

/// 2315: an arc (cx, cy, r, start, end degrees); reads "length" (arc), "radius", "chord", "sweep".
class CArcLine : public CLineGauge {
public:
    CArcLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CArcLine(const CArcLine&) = default;
    void OnGeometryChanged() override;
};

/// 2316: two circles (cx1, cy1, cx2, cy2, r1, r2); reads "length" (centre distance) and "gap"
/// (centre distance minus both radii).
class CCircleDist : public CLineGauge {
public:
    CCircleDist();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CCircleDist(const CCircleDist&) = default;
    void OnGeometryChanged() override;
};

/// 2317: a point (x, y); reads "x" and "y" in the unit.
class CPointAny : public CLineGauge {
public:
    CPointAny();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CPointAny(const CPointAny&) = default;
    void OnGeometryChanged() override;
};
