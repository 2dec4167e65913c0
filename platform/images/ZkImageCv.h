// A zero-copy OpenCV view of an image object, for the algorithms.
#pragma once

#include "ZkImage.h"

#include <opencv2/core/mat.hpp>

/// A cv::Mat over the image's pixels (CV_8UC1 for types 1 and 8, CV_8UC3 for 24, CV_8UC4 for
/// 32), sharing the memory: valid while the image lives and keeps its size. Empty for null.
inline cv::Mat zkiAsMat(ZkImage image)
{
    if (!image)
        return {};
    const int type = zkiGetImageType(image);
    const int cvType = type == RIT_RGB ? CV_8UC3 : type == RIT_RGBA ? CV_8UC4 : CV_8UC1;
    return cv::Mat(zkiGetHeight(image), zkiGetWidth(image), cvType, zkiGetData(image),
                   static_cast<std::size_t>(zkiGetWidthStep(image)));
}
