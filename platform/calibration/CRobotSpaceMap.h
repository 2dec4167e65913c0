// The map from image pixels to robot coordinates: an affine transform and the camera's lens model.
#pragma once

#include "CLensDistortion.h"

class ZkStream;

/// Robot x = a[0] * u + a[1] * v + a[2], robot y = a[3] * u + a[4] * v + a[5] for an image
/// point (u, v) after the lens model. Identity and uncalibrated until a calibration fills it.
/// Thread: as its owner (the sight).
class CRobotSpaceMap {
public:
    static constexpr unsigned kTag = 911;

    CRobotSpaceMap() { Reset(); }
    void Reset();
    bool IsAffineCalibrated() const { return m_affineCalibrated; }
    void ImageToRobot(double u, double v, double* x, double* y) const;

    /// Writes (`read` 0) or reads (`read` 1) the map as object kTag holding the affine, its
    /// calibrated flag and the lens model's own object. A read takes effect only when complete
    /// and sound (finite numbers); non-zero on success. (The name is the toolsuite's spelling.)
    int Serialze(ZkStream* stream, int read);

    bool operator==(const CRobotSpaceMap& other) const;
    bool operator!=(const CRobotSpaceMap& other) const { return !(*this == other); }

    double m_affine[6];
    bool m_affineCalibrated;
    CLensDistortion m_lens;
};
