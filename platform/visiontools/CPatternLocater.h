// The CPatternLocater tool base: locates one taught pattern and reports its centre and angle.
#pragma once

#include "CMatchCal.h"
#include "CVisionTool.h"
#include "MatchSupport.h"

/// Base of the tool that locates one taught pattern in its search area, to sub-pixel accuracy and
/// within +-`angle_range` degrees; readings score, center (image pixels) and rotation (degrees,
/// relative to the taught pattern). Thread: as `CUCObj`.
class CPatternLocater : public CVisionTool<CMatchCal> {
public:
    explicit CPatternLocater(int subclassType);
    /// Centre of the pattern found by the last inspection in canvas pixels (`mode` 1), or of the
    /// pattern frame when nothing was found yet.
    __zk_point_f_ GetCenter(int mode) const;
    /// Freedoms of the last find: x, y, scale and angle (degrees); any pointer may be null.
    void GetPatternFreedom(float* x, float* y, float* scale, float* angle) const;
    /// Learns the pattern under the frame.
    int Learn(ZkImage image, const __zk_rect* rect) override;
    std::vector<LearnAction> LearnActions() const override { return AllLearnActions(); }

protected:
    CPatternLocater(const CPatternLocater& other);
    bool InspectShot(int* code) override;
    void Draw(ZkPainter& painter) const override;

    bool m_found = false;
    __zk_point_f_ m_foundCenter;
    float m_foundAngle = 0.0f;
    PatternCache m_cache;
};
