// The library's logo mark and the texture built from it for each context.
#include "LogoTexture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Z3dContext.h"

namespace {

// Our mark: "Z3D" in white on a rounded dark red badge. '.' red, '#' white, ' ' transparent.
const char* const kLogoRows[kLogoHeight] = {
    "     ......................................................     ",
    "  ............................................................  ",
    " .............................................................. ",
    " .....###############...############......############......... ",
    " .....###############...############......############......... ",
    "......###############...############......############..........",
    "..................###...............###...###.........###.......",
    "..................###...............###...###.........###.......",
    "..................###...............###...###.........###.......",
    "...............###..................###...###.........###.......",
    "...............###..................###...###.........###.......",
    "...............###..................###...###.........###.......",
    "............###............#########......###.........###.......",
    "............###............#########......###.........###.......",
    "............###............#########......###.........###.......",
    ".........###........................###...###.........###.......",
    ".........###........................###...###.........###.......",
    ".........###........................###...###.........###.......",
    "......###...........................###...###.........###.......",
    "......###...........................###...###.........###.......",
    "......###...........................###...###.........###.......",
    "......###############...############......############..........",
    "......###############...############......############..........",
    " .....###############...############......############......... ",
    " .............................................................. ",
    " .............................................................. ",
    "  ............................................................  ",
    "     ......................................................     ",
};

constexpr int kGlVersion31 = 3 * 65536 + 1;

/// A 32-bit picture, 4 bytes per pixel in blue, green, red, alpha order.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
    uint8_t* At(int x, int y) { return &bytes[static_cast<size_t>((y * width + x) * 4)]; }
};

Picture LogoPicture()
{
    Picture picture{kLogoWidth, kLogoHeight, std::vector<uint8_t>(kLogoWidth * kLogoHeight * 4)};
    for (int y = 0; y < kLogoHeight; ++y) {
        for (int x = 0; x < kLogoWidth; ++x) {
            static const uint8_t kColours[3][4] = {{0, 0, 128, 255}, {255, 255, 255, 255}, {0, 0, 0, 0}};
            std::copy_n(kColours[LogoCell(x, y)], 4, picture.At(x, y));
        }
    }
    return picture;
}

int PowerOfTwoSide(int side)
{
    int power = 1;
    while (power * 2 <= side) power *= 2;
    return std::max(power, 64);
}

// Bilinear resampling, pixel centres mapped onto pixel centres.
Picture Resample(Picture& source, int width, int height)
{
    Picture target{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 4))};
    for (int y = 0; y < height; ++y) {
        const float sy = std::clamp((y + 0.5f) * source.height / height - 0.5f, 0.0f, source.height - 1.0f);
        const int y0 = static_cast<int>(sy);
        const int y1 = std::min(y0 + 1, source.height - 1);
        for (int x = 0; x < width; ++x) {
            const float sx = std::clamp((x + 0.5f) * source.width / width - 0.5f, 0.0f, source.width - 1.0f);
            const int x0 = static_cast<int>(sx);
            const int x1 = std::min(x0 + 1, source.width - 1);
            const float fx = sx - x0;
            const float fy = sy - y0;
            for (int c = 0; c < 4; ++c) {
                const float top = source.At(x0, y0)[c] * (1 - fx) + source.At(x1, y0)[c] * fx;
                const float bottom = source.At(x0, y1)[c] * (1 - fx) + source.At(x1, y1)[c] * fx;
                target.At(x, y)[c] = static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
            }
        }
    }
    return target;
}

}  // namespace

uint8_t LogoCell(int x, int y)
{
    switch (kLogoRows[y][x]) {
    case '.': return 0;
    case '#': return 1;
    default: return 2;
    }
}

void BuildLogoTexture(Z3dContext& context)
{
    if (context.zikLogo == 0) glGenTextures(1, &context.zikLogo);
    Picture picture = LogoPicture();
    glBindTexture(GL_TEXTURE_2D, context.zikLogo);
    if (context.glVersion < kGlVersion31) {
        Picture square = Resample(picture, PowerOfTwoSide(picture.width), PowerOfTwoSide(picture.height));
        for (size_t i = 0; i < square.bytes.size(); i += 4) std::swap(square.bytes[i], square.bytes[i + 2]);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, square.width, square.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     square.bytes.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     picture.bytes.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}
