// How sharp a frame is: the variance of the Laplacian of its grey copy.
#include "ClarityMeasure.h"

#include "ZkImageCv.h"

#include <opencv2/imgproc.hpp>

double ClarityOf(ZkImage image)
{
    const cv::Mat in = zkiAsMat(image);
    if (in.empty())
        return 0.0;
    cv::Mat grey;
    if (in.channels() == 3)
        cv::cvtColor(in, grey, cv::COLOR_BGR2GRAY);
    else if (in.channels() == 4)
        cv::cvtColor(in, grey, cv::COLOR_BGRA2GRAY);
    else
        grey = zkiGetImageType(image) == RIT_BIN ? in * 255 : in;
    cv::Mat laplacian;
    cv::Laplacian(grey, laplacian, CV_32F);
    cv::Scalar mean, deviation;
    cv::meanStdDev(laplacian, mean, deviation);
    return deviation[0] * deviation[0];
}
