// The angle measuring elements (kinds 2386 to 2389): angles between drawn points and lines.
#pragma once

#include "CLineGauge.h"

/// 2386: three points, the second the apex; reads "angle" (0 to 180 degrees).
class CAngleAny : public CAngleGauge {
public:
    CAngleAny();
    CUCObj* Clone(CDelegate* delegate) const override;
    void CalcValue() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CAngleAny(const CAngleAny&) = default;
};

/// 2387: two segments (points 0-1 and 2-3); reads "angle" between their directions (0 to 180).
class CAngle2E : public CAngleGauge {
public:
    CAngle2E();
    CUCObj* Clone(CDelegate* delegate) const override;
    void CalcValue() override;

protected:
    CAngle2E(const CAngle2E&) = default;
};

/// 2388: one segment; reads "angle", its direction against the +x axis (0 to 360, sense of
/// `zkGetNormalAngle`).
class CAngle1E : public CAngleGauge {
public:
    CAngle1E();
    CUCObj* Clone(CDelegate* delegate) const override;
    void CalcValue() override;

protected:
    CAngle1E(const CAngle1E&) = default;
};

/// 2389: an arc (cx, cy, r, start, end); reads "angle", its sweep.
class CAngleArc : public CAngleGauge {
public:
    CAngleArc();
    CUCObj* Clone(CDelegate* delegate) const override;
    void CalcValue() override;

protected:
    CAngleArc(const CAngleArc&) = default;
};
