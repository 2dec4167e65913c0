// Tests of the logo texture: its size and byte order follow the driver's GL version.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CurrentContextGuard.h"
#include "LogoTexture.h"
#include "Z3dContext.h"
#include "VorligTestSupport.h"

using namespace vorligtest;

using VorligLogo = OffscreenTest;

TEST_F(VorligLogo, TextureFollowsTheMarkAndTheGlVersion)
{
    const bool old = m_ctx->glVersion < 3 * 65536 + 1;
    CurrentContextGuard guard(*m_ctx);
    ASSERT_TRUE(guard.Ok());
    ASSERT_TRUE(glIsTexture(m_ctx->zikLogo));
    glBindTexture(GL_TEXTURE_2D, m_ctx->zikLogo);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, old ? 64 : 28);
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    // Row 0 of the texture is row 0 of the mark; sample cells inside one colour so that
    // resampling cannot blend them.
    auto texel = [&](int markX, int markY) {
        const int y = static_cast<int>(std::lround((markY + 0.5) * height / kLogoHeight - 0.5));
        return &rgba[static_cast<size_t>((y * width + markX) * 4)];
    };
    ASSERT_EQ(LogoCell(30, 25), 0);
    const uint8_t* red = texel(30, 25);
    EXPECT_EQ(red[0], 128);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], 0);
    EXPECT_EQ(red[3], 255);
    ASSERT_EQ(LogoCell(32, 13), 1);
    const uint8_t* white = texel(32, 13);
    EXPECT_EQ(white[0], 255);
    EXPECT_EQ(white[1], 255);
    EXPECT_EQ(white[2], 255);
    ASSERT_EQ(LogoCell(0, 0), 2);
    EXPECT_EQ(texel(0, 0)[3], 0);  // corners are transparent
}
