// An 8-bit grey OpenCV copy of an image object of any type, for measuring.
#pragma once

#include "ZkImageCv.h"

#include <opencv2/imgproc.hpp>

/// A new CV_8UC1 matrix: colour by luminance, two-level as 0/255, grey copied. Empty for null.
inline cv::Mat zkiGreyCopy(ZkImage image)
{
    const cv::Mat in = zkiAsMat(image);
    cv::Mat grey;
    if (in.empty())
        return grey;
    if (in.channels() == 3)
        cv::cvtColor(in, grey, cv::COLOR_BGR2GRAY);
    else if (in.channels() == 4)
        cv::cvtColor(in, grey, cv::COLOR_BGRA2GRAY);
    else
        grey = zkiGetImageType(image) == RIT_BIN ? cv::Mat(in * 255) : in.clone();
    return grey;
}
