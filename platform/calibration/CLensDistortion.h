// The lens model of a camera: camera matrix, distortion coefficients and the image size they fit.
#pragma once

class ZkStream;

/// Pinhole camera matrix (row-major 3x3), the distortion coefficients k1, k2, p1, p2, k3 and
/// the image size the calibration was made at. Identity, zeros and 0 x 0 until calibrated.
/// Thread: as its owner.
class CLensDistortion {
public:
    static constexpr unsigned kTag = 912;

    CLensDistortion() { Reset(); }
    void Reset();
    bool IsCalibrated() const { return m_calibrated; }

    /// Writes (`read` 0) or reads (`read` 1) the model as object kTag. A read takes effect only
    /// when complete and sound (finite numbers, a size of 0 to 65535 each way); non-zero on success.
    int Serialize(ZkStream* stream, int read);

    bool operator==(const CLensDistortion& other) const;
    bool operator!=(const CLensDistortion& other) const { return !(*this == other); }

    double m_cameraMatrix[9];
    double m_distortion[5];
    int m_imageWidth;
    int m_imageHeight;
    bool m_calibrated;
};
