// Shared helpers of the vorlig tests: an off-screen context and framebuffer read-back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "vorlig.h"

namespace vorligtest {

using Rgba = std::array<uint8_t, 4>;

/// The side of every test surface; world x, y in [-500, 500] spread over it.
inline constexpr int kSide = 100;

/// World coordinate of the centre of pixel column or row `pixel`.
constexpr double WorldOf(int pixel)
{
    return (pixel + 0.5) * 1000.0 / kSide - 500.0;
}

/// The pixels after a flush, row 0 at the bottom.
class Frame {
public:
    explicit Frame(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    Rgba At(int x, int y) const;
    /// Pixels within `radius` of any of `centres` are skipped; every other one must be black.
    ::testing::AssertionResult BlackOutside(const std::vector<std::array<int, 2>>& centres, int radius) const;

private:
    std::vector<uint8_t> m_bytes;
};

/// A context on a fresh kSide x kSide off-screen surface, destroyed at the end of the test.
class OffscreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Flushes and reads the picture back.
    Frame FlushAndRead();

    Z3dOffscreen m_surface{kSide, kSide};
    Z3dContext* m_ctx = nullptr;
};

/// Pen colour packed with red in the low byte.
constexpr uint32_t Rgb(unsigned r, unsigned g, unsigned b)
{
    return r | g << 8 | b << 16;
}

/// Whether the pixel shows the colour (small tolerance for smoothing).
::testing::AssertionResult ShowsColour(const Rgba& pixel, uint32_t colour);

/// The window handle of an off-screen surface.
inline Z3dWindow WindowOf(Z3dOffscreen& surface)
{
    return reinterpret_cast<Z3dWindow>(&surface);
}

}  // namespace vorligtest
