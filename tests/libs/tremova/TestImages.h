// Owned test images for the matching tests: random, textured blobs, crops and plants.
#pragma once

#include "tremova.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tremova_test {

/// An image record over its own pixels. Rows carry a few padding bytes so that a scorer walking the
/// wrong stride reads the wrong pixels.
class TestImage {
public:
    TestImage(int width, int height, int type = RIT_GRAY, int padding = 3)
        : m_pixels(static_cast<std::size_t>(width + padding) * height, 0xEE)
    {
        m_rec = {m_pixels.data(), height, width, width + padding, type};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                At(x, y) = 0;
            }
        }
    }
    TestImage(const TestImage& other) : m_pixels(other.m_pixels), m_rec(other.m_rec)
    {
        m_rec.imageData = m_pixels.data();
    }
    TestImage& operator=(const TestImage&) = delete;

    int Width() const { return m_rec.width; }
    int Height() const { return m_rec.height; }
    std::uint8_t& At(int x, int y) { return m_pixels[static_cast<std::size_t>(y) * m_rec.widthStep + x]; }
    std::uint8_t At(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_rec.widthStep + x]; }
    ZkImage Get() const { return &m_rec; }
    const ZkImageData& Rec() const { return m_rec; }
    void SetType(int type) { m_rec.imageType = type; }

private:
    std::vector<std::uint8_t> m_pixels;
    ZkImageData m_rec;
};

inline TestImage RandomImage(int width, int height, unsigned seed, int lo = 0, int hi = 255, int type = RIT_GRAY)
{
    TestImage image(width, height, type);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> value(lo, hi);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.At(x, y) = static_cast<std::uint8_t>(value(rng));
        }
    }
    return image;
}

/// A bright blob with a little texture in the middle of a dark margin: one clear best position with a
/// basin a few pixels wide, and windows shifted a little keep the blob, so that even the raw cross and
/// covariance scores peak at the planted position.
inline TestImage BlobTemplate(int width, int height, unsigned seed)
{
    TestImage image(width, height);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> texture(-8, 8);
    const double sigma = 0.18 * (width < height ? width : height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = x - width / 2.0 + 0.3;
            const double dy = y - height / 2.0 - 0.2;
            const double v = 20.0 + 220.0 * std::exp(-(dx * dx + 1.3 * dy * dy) / (2 * sigma * sigma)) + texture(rng);
            image.At(x, y) = static_cast<std::uint8_t>(v < 0 ? 0 : v);
        }
    }
    return image;
}

/// Throws where a rectangle leaves the image: a test that crops or plants past the edge would build its
/// template from bytes nobody set.
inline void RequireInside(const TestImage& image, int x0, int y0, int width, int height, const char* what)
{
    if (x0 < 0 || y0 < 0 || width < 0 || height < 0 || x0 + width > image.Width() || y0 + height > image.Height()) {
        throw std::out_of_range(std::string(what) + " of " + std::to_string(width) + " x " + std::to_string(height) +
                                " at (" + std::to_string(x0) + ", " + std::to_string(y0) + ") leaves a " +
                                std::to_string(image.Width()) + " x " + std::to_string(image.Height()) + " image");
    }
}

inline TestImage Crop(const TestImage& from, int x0, int y0, int width, int height)
{
    RequireInside(from, x0, y0, width, height, "crop");
    TestImage image(width, height, from.Rec().imageType);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.At(x, y) = from.At(x0 + x, y0 + y);
        }
    }
    return image;
}

inline void Plant(TestImage& into, const TestImage& what, int x0, int y0)
{
    RequireInside(into, x0, y0, what.Width(), what.Height(), "plant");
    for (int y = 0; y < what.Height(); ++y) {
        for (int x = 0; x < what.Width(); ++x) {
            into.At(x0 + x, y0 + y) = what.At(x, y);
        }
    }
}

/// Random values blurred over a square of `radius`, then shifted and scaled into lo .. hi: smooth as photographs
/// are to large templates.
inline TestImage SmoothScene(int width, int height, unsigned seed, int radius, int lo, int hi)
{
    const TestImage noise = RandomImage(width, height, seed);
    TestImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            int n = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx < 0 ? 0 : (x + dx >= width ? width - 1 : x + dx);
                    const int sy = y + dy < 0 ? 0 : (y + dy >= height ? height - 1 : y + dy);
                    sum += noise.At(sx, sy);
                    ++n;
                }
            }
            image.At(x, y) = static_cast<std::uint8_t>(lo + (sum / n) * (hi - lo) / 255);
        }
    }
    return image;
}

/// Two-level copy: 1 where the pixel is above the cut, else 0.
inline TestImage Binarise(const TestImage& from, int cut)
{
    TestImage image(from.Width(), from.Height(), RIT_BIN);
    for (int y = 0; y < from.Height(); ++y) {
        for (int x = 0; x < from.Width(); ++x) {
            image.At(x, y) = from.At(x, y) > cut ? 1 : 0;
        }
    }
    return image;
}

}  // namespace tremova_test
