// Thumbnails through OpenCV's resize over the image's own pixel rows.
#include "Thumbnail.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {
int CvTypeOf(int type)
{
    switch (type) {
    case RIT_BIN:
    case RIT_GRAY: return CV_8UC1;
    case RIT_RGB: return CV_8UC3;
    case RIT_RGBA: return CV_8UC4;
    default: return -1;
    }
}
}  // namespace

void FitThumbnailRect(int width, int height, int* right, int* bottom)
{
    constexpr double kBoxWidth = 160.0, kBoxHeight = 120.0;
    const double scale = std::min(kBoxWidth / width, kBoxHeight / height);
    *right = std::max(1, static_cast<int>(std::lround(width * scale)));
    *bottom = std::max(1, static_cast<int>(std::lround(height * scale)));
}

ZkImage CreateThumbnail(ZkImage source)
{
    const int type = zkiGetImageType(source);
    const int width = zkiGetWidth(source), height = zkiGetHeight(source);
    if (CvTypeOf(type) < 0 || width < 1 || height < 1)
        return nullptr;
    int right = 0, bottom = 0;
    FitThumbnailRect(width, height, &right, &bottom);
    ZkImage thumb = zkCreateImage(type, right + 1, bottom + 1);
    if (!thumb)
        return nullptr;
    const cv::Mat from(height, width, CvTypeOf(type), zkiGetData(source), static_cast<std::size_t>(zkiGetWidthStep(source)));
    cv::Mat to(bottom + 1, right + 1, CvTypeOf(type), zkiGetData(thumb), static_cast<std::size_t>(zkiGetWidthStep(thumb)));
    // `to` wraps the thumbnail's own rows, so resize writes into them in place
    cv::resize(from, to, to.size(), 0, 0, type == RIT_BIN ? cv::INTER_NEAREST : cv::INTER_AREA);
    return thumb;
}
