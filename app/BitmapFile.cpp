// The BMP writer: file header, information header with colour table, pixel rows.
#include "BitmapFile.h"

#include "ReplaceFile.h"

#include <QFile>

#include <cstdint>
#include <vector>

namespace {

// BMP fields are little-endian, so the low byte is pushed first. The cast keeps only the low 8
// bits of each byte, so any bits above 16 in v are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A result of 0 marks an image type with no BMP form, and WriteBitmapFile then refuses the image.
// Two-level and grey images both map to 8 bits and differ only in their colour table.
int BitCountOf(int type)
{
    switch (type) {
    case RIT_BIN:
    case RIT_GRAY: return 8;
    case RIT_RGB: return 24;
    case RIT_RGBA: return 32;
    default: return 0;
    }
}

}  // namespace

bool WriteBitmapFile(ZkImage image, const QString& path)
{
    const int type = zkiGetImageType(image);
    const int bitCount = BitCountOf(type);
    if (!image || bitCount == 0)
        return false;
    const std::uint32_t width = static_cast<std::uint32_t>(zkiGetWidth(image));
    const std::uint32_t height = static_cast<std::uint32_t>(zkiGetHeight(image));
    // Each file row is padded to a multiple of 4 bytes. A 10-pixel 24-bit row gives (240 + 31) /
    // 32 = 8 words, that is 32 bytes: 30 of pixels and 2 of padding.
    const std::uint32_t stride = ((width * static_cast<std::uint32_t>(bitCount) + 31) / 32) * 4;
    // Only 8-bit images get a table, with 1 << 8 = 256 entries, which makes the information header
    // 40 + 1024 = 1064 bytes.
    const std::uint32_t colours = bitCount <= 8 ? (1u << bitCount) : 0u;
    const std::uint32_t infoSize = 40 + 4 * colours;
    const std::uint32_t imageSize = height * stride;

    std::vector<std::uint8_t> out;
    out.reserve(14 + infoSize + imageSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 14 + infoSize + imageSize);
    Put32(out, 0);
    // The pixel data starts right after the 14-byte file header, the 40-byte information header
    // and the colour table.
    Put32(out, 14 + infoSize);
    for (std::uint32_t v : {40u, width, height})
        Put32(out, v);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(bitCount));
    for (std::uint32_t v : {0u, imageSize, 0u, 0u, 0u, 0u})  // BI_RGB, size, resolution, colours used/important
        Put32(out, v);
    for (std::uint32_t i = 0; i < colours; ++i) {
        // For a two-level image, entry 0 is black and every other entry is white. For grey, entry
        // i is the level i, so each pixel value shows as its own shade.
        const std::uint8_t grey = type == RIT_BIN ? (i == 0 ? 0 : 255) : static_cast<std::uint8_t>(i);
        out.insert(out.end(), {grey, grey, grey, 0});
    }
    const std::uint8_t* data = zkiGetData(image);
    const std::size_t srcStride = static_cast<std::size_t>(zkiGetWidthStep(image));
    for (std::uint32_t row = height; row-- > 0;) {  // the image is top-down, the file bottom-up
        const std::uint8_t* src = data + row * srcStride;
        // At most one file row's worth of bytes is copied from each source row. When the source
        // stride is shorter, the row is then zero-filled up to the padded file stride.
        out.insert(out.end(), src, src + std::min<std::size_t>(srcStride, stride));
        out.resize(out.size() + (stride > srcStride ? stride - srcStride : 0), 0);
    }

    // ReplaceFile receives the whole buffer at once, which is how the file appears complete or not
    // at all.
    return ReplaceFile(QFile::encodeName(path).toStdString(), out.data(), out.size());
}
