// The image object every layer passes around: an untyped handle over one block of pixels.
#pragma once

#include <cstddef>
#include <cstdint>

/// Pixel layouts (`__zk_image_type_`): rows top-down, B,G,R(,A) byte order, rows padded to 4 bytes,
/// so frames from the camera bridge, bitmap files and the canvas share one layout.
enum __zk_image_type_ : int {
    RIT_BIN = 1,    ///< two-level, one byte per pixel holding 0 or 1
    RIT_GRAY = 8,   ///< one byte per pixel
    RIT_RGB = 24,   ///< B,G,R
    RIT_RGBA = 32,  ///< B,G,R,A
};

struct ZkImageRec;
using ZkImage = ZkImageRec*;  ///< owned by whoever created it; freed with zkDestroyImage

/// Bytes per row for a width and type: the pixel bytes rounded up to a multiple of 4; 0 for a bad type.
int zkiStrideFor(int type, int width);

/// Creates an image filled with zeros. Returns nullptr for a type other than 1, 8, 24, 32,
/// a width or height below 1, or a size that does not fit in memory. Thread: any.
ZkImage zkCreateImage(int type, int width, int height);
/// Frees an image; nullptr is ignored.
void zkDestroyImage(ZkImage image);

int zkiGetWidth(ZkImage image);       ///< 0 for nullptr
int zkiGetHeight(ZkImage image);      ///< 0 for nullptr
int zkiGetImageType(ZkImage image);   ///< 0 for nullptr
int zkiGetWidthStep(ZkImage image);   ///< bytes per row; 0 for nullptr
std::size_t zkiGetSize(ZkImage image);    ///< bytes of pixel data (stride * height); 0 for nullptr
std::uint8_t* zkiGetData(ZkImage image);  ///< first byte of the top row; nullptr for nullptr

/// Gives an existing image a new type and size with zeroed pixels; false (image unchanged) for a
/// bad type or size, a null image, or no memory.
bool zkiReshape(ZkImage image, int type, int width, int height);
/// Copies `source` into `destination`, which takes the source's type and size. Returns false,
/// leaving the destination unchanged, when either is null or memory runs out. Thread: any, as
/// long as nobody writes either image meanwhile.
bool zkiClone(ZkImage source, ZkImage destination);
/// A new copy of an image; nullptr for nullptr or no memory.
ZkImage zkCloneImage(ZkImage source);
/// Copies a block of `width` by `height` pixels from (sx, sy) of `source` to (dx, dy) of
/// `destination`, clipped to both images; both must have the same type. Returns the number of
/// rows copied (0 when nothing overlaps or the types differ).
/// `keyColor` and `mask` are accepted for callers (who pass -1, -1) and have no effect.
int zkCopyPixels(ZkImage source, int sx, int sy, int width, int height, ZkImage destination, int dx, int dy,
                 int keyColor = -1, int mask = -1);
/// Fills every pixel with `argb` (0xAARRGGBB): colour images take red, green, blue (and alpha
/// for 32 bits), grey images the luminance, two-level images 1 when the luminance is 128 or
/// more. The two further arguments are accepted for callers and have no effect. False for null.
bool zkSetPixelEx(ZkImage image, std::uint32_t argb, int x = 0, int y = 0);

/// Keeps freed frame-sized blocks in the process heap instead of handing them back to the system,
/// so the next image of that size reuses touched pages rather than faulting fresh ones in (a
/// 5 MP copy otherwise costs more in page faults than in copying). Call once at start-up, before
/// any thread starts.
void zkKeepFrameMemory();
