// The library's logo mark and the texture built from it for each context.
#include "LogoTexture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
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

// 3.1 is 3 * 65536 + 1; contexts below it get the resampled picture.
constexpr int kGlVersion31 = 3 * 65536 + 1;

/// A 32-bit picture, 4 bytes per pixel in blue, green, red, alpha order.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
    // No bounds check: x must be below width and y below height.
    uint8_t* At(int x, int y) { return &bytes[static_cast<size_t>((y * width + x) * 4)]; }
};

Picture LogoPicture()
{
    // 64 x 28 pixels at 4 bytes each is 7168 bytes.
    Picture picture{kLogoWidth, kLogoHeight, std::vector<uint8_t>(kLogoWidth * kLogoHeight * 4)};
    for (int y = 0; y < kLogoHeight; ++y) {
        for (int x = 0; x < kLogoWidth; ++x) {
            // Indexed by LogoCell, in blue, green, red, alpha order: 0 gives opaque dark red (red
            // 128), 1 opaque white and 2 all zero, fully transparent.
            static const uint8_t kColours[3][4] = {{0, 0, 128, 255}, {255, 255, 255, 255}, {0, 0, 0, 0}};
            std::copy_n(kColours[LogoCell(x, y)], 4, picture.At(x, y));
        }
    }
    return picture;
}

// Returns the largest power of two not above side, raised to at least 64: 64 stays 64, and 28
// gives 16 and then 64, so the logo becomes 64 x 64.
int PowerOfTwoSide(int side)
{
    int power = 1;
    while (power * 2 <= side) power *= 2;
    return std::max(power, 64);
}

}  // namespace

// Row y is read from the top of the rows; any character other than '.' or '#', such as the badge's
// corner spaces, is transparent. x must be below 64 and y below 28.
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
    // The name is generated only once per context; later calls upload into the same texture again.
    if (context.zikLogo == 0) glGenTextures(1, &context.zikLogo);
    Picture picture = LogoPicture();
    glBindTexture(GL_TEXTURE_2D, context.zikLogo);
    if (context.glVersion < kGlVersion31) {
        const int width = PowerOfTwoSide(picture.width);
        const int height = PowerOfTwoSide(picture.height);
        Picture square{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 4))};
        // Channels scale independently, so the BGRA bytes can pass as RGBA here.
        gluScaleImage(GL_RGBA, picture.width, picture.height, GL_UNSIGNED_BYTE, picture.bytes.data(), square.width,
                      square.height, GL_UNSIGNED_BYTE, square.bytes.data());
        // Swapping bytes 0 and 2 of each pixel turns the resampled BGRA into the RGBA order the
        // upload declares.
        for (size_t i = 0; i < square.bytes.size(); i += 4) std::swap(square.bytes[i], square.bytes[i + 2]);
        // Internal format 4 is the legacy component-count form, meaning four channels.
        glTexImage2D(GL_TEXTURE_2D, 0, 4, square.width, square.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     square.bytes.data());
    } else {
        // Newer contexts take the 64 x 28 picture unscaled and let GL_BGRA reorder the channels.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     picture.bytes.data());
    }
    // Unbinding leaves texture 0 bound, so later texture calls do not change the logo.
    glBindTexture(GL_TEXTURE_2D, 0);
}
