// Shared helpers of the vorlig tests: an off-screen context and framebuffer read-back.
#include "VorligTestSupport.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstdio>

#include "CurrentContextGuard.h"
#include "Z3dContext.h"

namespace vorligtest {

namespace {
// The backend is chosen once, at the first context: every test here runs off screen.
const bool kOffscreen = setenv("EGL_PLATFORM", "surfaceless", 1) == 0;
}  // namespace

Rgba Frame::At(int x, int y) const
{
    // Four bytes per pixel, rows of kSide pixels; pixel (2, 1) starts at byte (1 * 100 + 2) * 4 =
    // 408.
    const size_t at = static_cast<size_t>((y * kSide + x) * 4);
    return Rgba{m_bytes[at], m_bytes[at + 1], m_bytes[at + 2], m_bytes[at + 3]};
}

::testing::AssertionResult Frame::BlackOutside(const std::vector<std::array<int, 2>>& centres, int radius) const
{
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            bool near = false;
            // "Near" is a square of half-side radius around each centre, not a circle.
            for (const auto& c : centres) near = near || (std::abs(x - c[0]) <= radius && std::abs(y - c[1]) <= radius);
            const Rgba p = At(x, y);
            // Only red, green and blue are checked; alpha may hold anything.
            if (!near && (p[0] != 0 || p[1] != 0 || p[2] != 0))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is lit: " << int(p[0])
                                                     << "," << int(p[1]) << "," << int(p[2]);
        }
    }
    return ::testing::AssertionSuccess();
}

void OffscreenTest::SetUp()
{
    // kOffscreen is set during static initialisation, so the backend variable is in place before
    // the first context is created here.
    ASSERT_TRUE(kOffscreen);
    m_ctx = z3dCreateContext(WindowOf(m_surface), 0);
    ASSERT_NE(m_ctx, nullptr);
}

void OffscreenTest::TearDown()
{
    // m_ctx stays null when creation failed in SetUp, and then nothing is destroyed.
    if (m_ctx) {
        EXPECT_NE(z3dDestroyContext(m_ctx), 0);
    }
}

Frame OffscreenTest::FlushAndRead()
{
    EXPECT_NE(z3dFlush(m_ctx), 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(kSide * kSide * 4));
    // glReadPixels reads the current context, so the guard is held for the whole read.
    CurrentContextGuard guard(*m_ctx);
    EXPECT_TRUE(guard.Ok());
    // A pack alignment of 1 keeps the rows tightly packed, matching the indexing in Frame::At.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows come from the bottom of the surface, which is why Frame's row 0 is the bottom row.
    glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return Frame(std::move(bytes));
}

::testing::AssertionResult ShowsColour(const Rgba& pixel, uint32_t colour)
{
    for (int c = 0; c < 3; ++c) {
        // Byte c of the packed colour, red lowest; Rgb(255, 0, 0) yields 255 for c = 0.
        const int want = static_cast<int>(colour >> (8 * c) & 0xFF);
        // Each channel may differ by up to 8 from the wanted value.
        if (std::abs(pixel[c] - want) > 8)
            return ::testing::AssertionFailure() << "pixel " << int(pixel[0]) << "," << int(pixel[1]) << ","
                                                 << int(pixel[2]) << " is not colour " << std::hex << colour;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vorligtest
