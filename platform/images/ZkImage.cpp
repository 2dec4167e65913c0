// Creation, destruction and the field accessors of the image object.
#include "ZkImage.h"
#include "ZkImageRec.h"

#include <limits>
#include <new>

int zkiStrideFor(int type, int width)
{
    int bytesPerPixel = 0;
    switch (type) {
    case RIT_BIN:
    case RIT_GRAY: bytesPerPixel = 1; break;
    case RIT_RGB: bytesPerPixel = 3; break;
    case RIT_RGBA: bytesPerPixel = 4; break;
    default: return 0;
    }
    if (width < 1 || width > (std::numeric_limits<int>::max() - 3) / bytesPerPixel)
        return 0;
    return (width * bytesPerPixel + 3) & ~3;
}

ZkImage zkCreateImage(int type, int width, int height)
{
    const int stride = zkiStrideFor(type, width);
    if (stride == 0 || height < 1)
        return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    auto* image = new (std::nothrow) ZkImageRec;
    if (!image)
        return nullptr;
    try {
        image->pixels.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        delete image;
        return nullptr;
    }
    image->type = type;
    image->width = width;
    image->height = height;
    image->stride = stride;
    return image;
}

void zkDestroyImage(ZkImage image)
{
    delete image;
}

int zkiGetWidth(ZkImage image) { return image ? image->width : 0; }
int zkiGetHeight(ZkImage image) { return image ? image->height : 0; }
int zkiGetImageType(ZkImage image) { return image ? image->type : 0; }
int zkiGetWidthStep(ZkImage image) { return image ? image->stride : 0; }
std::size_t zkiGetSize(ZkImage image) { return image ? image->pixels.size() : 0; }
std::uint8_t* zkiGetData(ZkImage image) { return image && !image->pixels.empty() ? image->pixels.data() : nullptr; }
