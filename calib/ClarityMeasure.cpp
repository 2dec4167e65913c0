// How sharp a frame is: the variance of the Laplacian of its grey copy.
#include "ClarityMeasure.h"

#include "ZkImageGrey.h"

double ClarityOf(ZkImage image)
{
    const cv::Mat grey = zkiGreyCopy(image);
    if (grey.empty())
        return 0.0;
    cv::Mat laplacian;
    cv::Laplacian(grey, laplacian, CV_32F);
    cv::Scalar mean, deviation;
    cv::meanStdDev(laplacian, mean, deviation);
    return deviation[0] * deviation[0];
}
