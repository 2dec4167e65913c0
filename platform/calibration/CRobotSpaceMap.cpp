// The robot-space map and its stored object.
#include "CRobotSpaceMap.h"
#include "CDiskHelper.h"

#include <algorithm>
#include <cmath>
#include <iterator>

void CRobotSpaceMap::Reset()
{
    static const double kIdentity[6] = {1, 0, 0, 0, 1, 0};
    std::copy(std::begin(kIdentity), std::end(kIdentity), m_affine);
    m_affineCalibrated = false;
    // The lens model is reset too, so the whole map becomes uncalibrated.
    m_lens.Reset();
}

void CRobotSpaceMap::ImageToRobot(double u, double v, double* x, double* y) const
{
    // Either output may be null and is then skipped. Example: affine {2, 0, 10, 0, 2, 5} maps (3,
    // 4) to x 16, y 13.
    if (x)
        *x = m_affine[0] * u + m_affine[1] * v + m_affine[2];
    if (y)
        *y = m_affine[3] * u + m_affine[4] * v + m_affine[5];
}

int CRobotSpaceMap::Serialze(ZkStream* stream, int read)
{
    if (!read) {
        if (!CDiskHelper::BEGIN_OBJ_OUT(stream, kTag) || !CDiskHelper::Write(stream, m_affineCalibrated ? 1 : 0))
            return 0;
        for (double v : m_affine)
            if (!CDiskHelper::Write(stream, v))
                return 0;
        // The lens model is nested as its own tagged object, between the affine values and this
        // object's end tag.
        return m_lens.Serialize(stream, 0) && CDiskHelper::END_OBJ_OUT(stream, kTag);
    }
    CRobotSpaceMap in;
    int calibrated = 0;
    if (!CDiskHelper::BEGIN_OBJ_IN(stream, kTag) || !CDiskHelper::Read(stream, &calibrated))
        return 0;
    for (double& v : in.m_affine)
        if (!CDiskHelper::Read(stream, &v) || !std::isfinite(v))
            return 0;
    // The lens is read into the temporary as well, so a failure anywhere leaves both this map and
    // its lens unchanged.
    if (!in.m_lens.Serialize(stream, 1) || !CDiskHelper::END_OBJ_IN(stream, kTag))
        return 0;
    in.m_affineCalibrated = calibrated != 0;
    *this = in;
    return 1;
}

bool CRobotSpaceMap::operator==(const CRobotSpaceMap& o) const
{
    return std::equal(std::begin(m_affine), std::end(m_affine), std::begin(o.m_affine)) &&
           m_affineCalibrated == o.m_affineCalibrated && m_lens == o.m_lens;
}
