// Creation, destruction and the field accessors of the image object.
#include "ZkImage.h"
#include "ZkImageRec.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <new>
#include <utility>

// Rounds the pixel bytes up to a multiple of 4 by adding 3 and clearing the two low bits. For
// example, an RGB image 5 pixels wide has 15 pixel bytes, 15 + 3 = 18, and 18 & ~3 = 16.
int zkiStrideFor(int type, int width)
{
    int bytesPerPixel = 0;
    switch (type) {
    case RIT_BIN:
    case RIT_GRAY: bytesPerPixel = 1; break;
    case RIT_RGB: bytesPerPixel = 3; break;
    case RIT_RGBA: bytesPerPixel = 4; break;
    // A zero stride is the failure signal that zkCreateImage checks for.
    default: return 0;
    }
    // The upper bound keeps width * bytesPerPixel + 3 from overflowing int. A width below 1 also
    // yields 0.
    if (width < 1 || width > (std::numeric_limits<int>::max() - 3) / bytesPerPixel)
        return 0;
    return (width * bytesPerPixel + 3) & ~3;
}

ZkImage zkCreateImage(int type, int width, int height)
{
    const int stride = zkiStrideFor(type, width);
    if (stride == 0 || height < 1)
        return nullptr;
    // The product is taken in size_t, so a stride of 4000 with a height of 1,000,000 does not
    // overflow int.
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    auto* image = new (std::nothrow) ZkImageRec;
    if (!image)
        return nullptr;
    try {
        // The buffer is zero-filled. If the allocation throws, the half-built record is freed and
        // nullptr is returned, as with the nothrow new above.
        image->pixels.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        delete image;
        return nullptr;
    }
    // The fields are set only after the buffer exists, so a returned image's stride * height
    // always equals its buffer size.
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
// Also returns nullptr when the pixel buffer is empty, not only for a null image.
std::uint8_t* zkiGetData(ZkImage image) { return image && !image->pixels.empty() ? image->pixels.data() : nullptr; }

bool zkiReshape(ZkImage image, int type, int width, int height)
{
    if (!image)
        return false;
    // The new content is built first, so a bad type, a bad size or a lack of memory returns false
    // with the image untouched.
    ZkImage fresh = zkCreateImage(type, width, height);
    if (!fresh)
        return false;
    *image = std::move(*fresh);
    // Frees the record that fresh points to, after its content has been moved into image.
    zkDestroyImage(fresh);
    return true;
}

bool zkiClone(ZkImage source, ZkImage destination)
{
    if (!source || !destination)
        return false;
    // Cloning an image onto itself copies nothing and counts as success.
    if (source == destination)
        return true;
    try {
        // The pixels are copied before the fields. If the copy throws, type, width, height and
        // stride are not reached.
        destination->pixels = source->pixels;
    } catch (const std::bad_alloc&) {
        return false;
    }
    destination->type = source->type;
    destination->width = source->width;
    destination->height = source->height;
    destination->stride = source->stride;
    return true;
}

ZkImage zkCloneImage(ZkImage source)
{
    if (!source)
        return nullptr;
    auto* copy = new (std::nothrow) ZkImageRec;
    if (!copy)
        return nullptr;
    try {
        *copy = *source;  // copied straight, never zero-filled first
    } catch (const std::bad_alloc&) {
        delete copy;
        return nullptr;
    }
    return copy;
}

int zkCopyPixels(ZkImage source, int sx, int sy, int width, int height, ZkImage destination, int dx, int dy,
                 int /*keyColor*/, int /*mask*/)
{
    if (!source || !destination || source->type != destination->type || width < 1 || height < 1)
        return 0;
    // clip the block against the source and the destination, moving both origins together
    long long x0 = sx, y0 = sy, tx = dx, ty = dy, w = width, h = height;
    // Moves both origins forward by however far the further-out one lies below zero. For example,
    // sx = -5, dx = 2, width = 10 gives cut 5, so x0 = 0, tx = 7 and w = 5.
    const auto clipLow = [](long long& a, long long& b, long long& len) {
        const long long cut = std::max(std::max(-a, -b), 0LL);
        a += cut, b += cut, len -= cut;
    };
    clipLow(x0, tx, w);
    clipLow(y0, ty, h);
    // Trims the right and bottom edges so that the block ends inside both images.
    w = std::min({w, source->width - x0, destination->width - tx});
    h = std::min({h, source->height - y0, destination->height - ty});
    if (w <= 0 || h <= 0)
        return 0;
    // Equal types let one bytes-per-pixel value serve both images: 3 for type 24, 4 for 32, and 1
    // for types 1 and 8.
    const int bpp = source->type == RIT_RGB ? 3 : source->type == RIT_RGBA ? 4 : 1;
    for (long long row = 0; row < h; ++row) {
        const std::uint8_t* from = source->pixels.data() + (y0 + row) * source->stride + x0 * bpp;
        std::uint8_t* to = destination->pixels.data() + (ty + row) * destination->stride + tx * bpp;
        // memmove, not memcpy, because source and destination may be the same image with
        // overlapping rows.
        std::memmove(to, from, static_cast<std::size_t>(w * bpp));
    }
    return static_cast<int>(h);
}

bool zkSetPixelEx(ZkImage image, std::uint32_t argb, int, int)
{
    if (!image)
        return false;
    const std::uint8_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // Integer luminance weighted 299/587/114 per thousand. White gives 255, while pure red gives
    // 76245 / 1000 = 76, which a two-level image stores as 0.
    const int luminance = (299 * r + 587 * g + 114 * b) / 1000;
    for (int y = 0; y < image->height; ++y) {
        std::uint8_t* row = image->pixels.data() + static_cast<std::size_t>(y) * image->stride;
        for (int x = 0; x < image->width; ++x) {
            switch (image->type) {
            // Colours are stored B, G, R (then A), following the layout in the header.
            case RIT_RGB: row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r; break;
            case RIT_RGBA: row[4 * x] = b, row[4 * x + 1] = g, row[4 * x + 2] = r, row[4 * x + 3] = a; break;
            case RIT_BIN: row[x] = luminance >= 128 ? 1 : 0; break;
            default: row[x] = static_cast<std::uint8_t>(luminance); break;
            }
        }
    }
    return true;
}

void zkKeepFrameMemory()
{
    // frames up to 256 MB come from the heap, and the heap keeps up to 512 MB free at its top
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    // The return values of mallopt are not checked, so a refused setting leaves the allocator's
    // default in place.
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
}
