// Thumbnails: the fitted size, then the image layer's scaling.
#include "Thumbnail.h"

#include "ZkImageOps.h"

#include <algorithm>
#include <cmath>

void FitThumbnailRect(int width, int height, int* right, int* bottom)
{
    constexpr double kBoxWidth = 160.0, kBoxHeight = 120.0;
    // The smaller ratio wins so both sides fit: 640x480 gives 0.25 and a 160x120 fit; 1000x200
    // gives min(0.16, 0.6) = 0.16 and 160x32.
    const double scale = std::min(kBoxWidth / width, kBoxHeight / height);
    *right = std::max(1, static_cast<int>(std::lround(width * scale)));
    *bottom = std::max(1, static_cast<int>(std::lround(height * scale)));
}

ZkImage CreateThumbnail(ZkImage source)
{
    const int width = zkiGetWidth(source), height = zkiGetHeight(source);
    if (width < 1 || height < 1)
        return nullptr;
    int right = 0, bottom = 0;
    FitThumbnailRect(width, height, &right, &bottom);
    ZkImage thumb = zkCreateImage(zkiGetImageType(source), right + 1, bottom + 1);
    // When scaling fails, the new image is freed here, so the caller never owns a half-filled
    // thumbnail; a failed creation passes its nullptr straight through.
    if (thumb && !zkScaleEx(source, thumb, 1)) {
        zkDestroyImage(thumb);
        return nullptr;
    }
    return thumb;
}
