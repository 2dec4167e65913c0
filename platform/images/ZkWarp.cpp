// Perspective warps between image objects.
#include "ZkWarp.h"

#include "ZkImageCv.h"

#include <opencv2/imgproc.hpp>

// Builds the homography from the four point pairs and resamples the whole source into the target's
// buffer. The result is true only when OpenCV wrote into the target's own pixels.
bool zkWarp(ZkImage source, const float* from, const float* to, ZkImage target)
{
    if (!source || !target || !from || !to || zkiGetImageType(source) != zkiGetImageType(target))
        return false;
    // The half-pixel shift turns canvas coordinates into OpenCV ones; canvas (0.5, 0.5), the
    // middle of the first pixel, becomes (0, 0).
    cv::Point2f src[4], dst[4];
    for (int i = 0; i < 4; ++i) {
        // OpenCV counts from pixel centres
        src[i] = cv::Point2f(from[2 * i] - 0.5f, from[2 * i + 1] - 0.5f);
        dst[i] = cv::Point2f(to[2 * i] - 0.5f, to[2 * i + 1] - 0.5f);
    }
    const cv::Mat homography = cv::getPerspectiveTransform(src, dst);
    if (homography.empty() || cv::countNonZero(homography != 0) == 0)
        return false;
    cv::Mat out = zkiAsMat(target);
    cv::warpPerspective(zkiAsMat(source), out, homography, out.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    // A different data pointer means OpenCV allocated a fresh matrix for `out`, so the target's
    // pixels were not written.
    return out.data == zkiGetData(target);
}
