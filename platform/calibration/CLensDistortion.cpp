// The lens model and its stored object.
#include "CLensDistortion.h"
#include "CDiskHelper.h"

#include <algorithm>
#include <cmath>
#include <iterator>

void CLensDistortion::Reset()
{
    // Row-major identity with zero coefficients, the state of an uncalibrated model.
    static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(std::begin(kIdentity), std::end(kIdentity), m_cameraMatrix);
    std::fill(std::begin(m_distortion), std::end(m_distortion), 0.0);
    m_imageWidth = m_imageHeight = 0;
    m_calibrated = false;
}

int CLensDistortion::Serialize(ZkStream* stream, int read)
{
    if (!read) {
        // Stored order: the calibrated flag as an int, nine matrix values, five coefficients,
        // width, then height. The read below must follow this same order.
        if (!CDiskHelper::BEGIN_OBJ_OUT(stream, kTag) || !CDiskHelper::Write(stream, m_calibrated ? 1 : 0))
            return 0;
        for (double v : m_cameraMatrix)
            if (!CDiskHelper::Write(stream, v))
                return 0;
        for (double v : m_distortion)
            if (!CDiskHelper::Write(stream, v))
                return 0;
        return CDiskHelper::Write(stream, m_imageWidth) && CDiskHelper::Write(stream, m_imageHeight) &&
               CDiskHelper::END_OBJ_OUT(stream, kTag);
    }
    // Reads into a temporary, so a truncated or unsound stream leaves *this untouched. The
    // temporary is assigned only after the end tag has been read.
    CLensDistortion in;
    int calibrated = 0;
    if (!CDiskHelper::BEGIN_OBJ_IN(stream, kTag) || !CDiskHelper::Read(stream, &calibrated))
        return 0;
    for (double& v : in.m_cameraMatrix)
        if (!CDiskHelper::Read(stream, &v) || !std::isfinite(v))
            return 0;
    for (double& v : in.m_distortion)
        if (!CDiskHelper::Read(stream, &v) || !std::isfinite(v))
            return 0;
    // A size outside 0 to 65535 fails the whole read, just as a non-finite number does.
    if (!CDiskHelper::Read(stream, &in.m_imageWidth) || !CDiskHelper::Read(stream, &in.m_imageHeight) ||
        in.m_imageWidth < 0 || in.m_imageWidth > 65535 || in.m_imageHeight < 0 || in.m_imageHeight > 65535 ||
        !CDiskHelper::END_OBJ_IN(stream, kTag))
        return 0;
    // Any non-zero stored flag counts as calibrated.
    in.m_calibrated = calibrated != 0;
    *this = in;
    return 1;
}

bool CLensDistortion::operator==(const CLensDistortion& o) const
{
    // Numbers are compared exactly, with no tolerance, so 0.0 and -0.0 count as equal.
    return std::equal(std::begin(m_cameraMatrix), std::end(m_cameraMatrix), std::begin(o.m_cameraMatrix)) &&
           std::equal(std::begin(m_distortion), std::end(m_distortion), std::begin(o.m_distortion)) &&
           m_imageWidth == o.m_imageWidth && m_imageHeight == o.m_imageHeight && m_calibrated == o.m_calibrated;
}
