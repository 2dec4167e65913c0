// The packed XOR counts against the plain sum of XORs, at every level that packs: template
// widths around the 32-pixel pieces and the 64-pixel words, masks, constant images, templates of mostly
// even rows (the window sums' form), and stretches of windows of every length and start up to a row's
// end, the image's last byte before an inaccessible page.
#include "GuardedImage.h"
#include "PackedXor.h"
#include "TestImages.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace tremova_test;
using tremova::CellPosition;
using tremova::VectorLevel;

namespace {

// Whole rows; stretches of every length up to past a pass, starting on every bit of a byte, at a row's
// start and end; every other and every third window; and corners on falling x and changing rows.
std::vector<CellPosition> Positions(int mw, int mh)
{
    std::vector<CellPosition> positions;
    for (int y : {0, mh - 1}) {
        for (int x = 0; x < mw; ++x) {
            positions.push_back({x, y});
        }
    }
    for (int length = 1; length <= 70 && length <= mw; ++length) {
        const int y = (length * 7) % mh;
        const int starts[] = {length % 8 < mw - length + 1 ? length % 8 : 0, mw - length};
        for (int start : starts) {
            for (int x = start; x < start + length; ++x) {
                positions.push_back({x, y});
            }
        }
    }
    for (int step : {2, 3}) {
        for (int x = step - 2; x < mw; x += step) {
            positions.push_back({x, mh / 2});
        }
    }
    std::mt19937 rng(static_cast<unsigned>(mw * 31 + mh));
    for (int k = 0; k < 60; ++k) {
        positions.push_back({static_cast<int>(rng() % static_cast<unsigned>(mw)),
                             static_cast<int>(rng() % static_cast<unsigned>(mh))});
    }
    return positions;
}

TEST(PackedXor, CountsAreThePlainSumOfXors)
{
    // ZeroRows, OneRows: two rows in three all 0 (all 1), enough for the window sums' form.
    enum class Fill { Random, Zeros, Ones, Levels255, ZeroRows, OneRows };
    const struct {
        int width, height, w, h;
        Fill image, templ;
        bool masked;
    } cases[] = {
        {67, 9, 1, 1, Fill::Random, Fill::Random, false},    {131, 7, 31, 5, Fill::Random, Fill::Random, false},
        {131, 7, 32, 6, Fill::Random, Fill::Random, true},   {203, 6, 33, 4, Fill::Random, Fill::Random, false},
        {203, 5, 63, 3, Fill::Random, Fill::Random, true},   {150, 5, 64, 5, Fill::Random, Fill::Random, false},
        {171, 4, 65, 3, Fill::Random, Fill::Random, true},   {255, 4, 129, 2, Fill::Random, Fill::Random, false},
        {97, 8, 40, 8, Fill::Zeros, Fill::Random, false},    {97, 8, 40, 8, Fill::Ones, Fill::Random, true},
        {99, 6, 33, 6, Fill::Ones, Fill::Ones, false},       {99, 6, 33, 6, Fill::Zeros, Fill::Ones, false},
        {99, 5, 47, 5, Fill::Levels255, Fill::Levels255, true},
        {140, 53, 32, 50, Fill::Random, Fill::ZeroRows, false}, {151, 44, 64, 40, Fill::Random, Fill::OneRows, false},
        {203, 40, 70, 36, Fill::Random, Fill::OneRows, false},  {203, 40, 70, 36, Fill::Ones, Fill::ZeroRows, false},
        {129, 40, 33, 40, Fill::Random, Fill::ZeroRows, true},  {701, 4, 600, 3, Fill::Random, Fill::Random, true},
    };
    for (VectorLevel level : Levels()) {
        if (!tremova::PackedXor::Usable(level)) {
            continue;
        }
        const LevelCap cap(level);
        for (const auto& c : cases) {
            SCOPED_TRACE(Name(level) + " image " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                         " template " + std::to_string(c.w) + "x" + std::to_string(c.h));
            std::mt19937 rng(static_cast<unsigned>(c.width * 101 + c.w));
            auto pixel = [&](Fill fill, int row) {
                switch (fill) {
                case Fill::Zeros: return 0;
                case Fill::Ones: return 1;
                case Fill::Levels255: return static_cast<int>(rng() % 2) * 255;
                case Fill::ZeroRows: return row % 3 != 0 ? 0 : static_cast<int>(rng() % 2);
                case Fill::OneRows: return row % 3 != 0 ? 1 : static_cast<int>(rng() % 2);
                default: return static_cast<int>(rng() % 2);
                }
            };
            GuardedImage image(c.width, c.height, 0, RIT_BIN);
            ASSERT_TRUE(image.Valid());
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    *image.At(x, y) = static_cast<unsigned char>(pixel(c.image, y));
                }
            }
            TestImage templ(c.w, c.h, RIT_BIN);
            TestImage mask(c.w, c.h);
            for (int y = 0; y < c.h; ++y) {
                for (int x = 0; x < c.w; ++x) {
                    templ.At(x, y) = static_cast<std::uint8_t>(pixel(c.templ, y));
                    mask.At(x, y) = static_cast<std::uint8_t>(rng() % 4 != 0);
                }
            }
            const tremova::PackedXor packed(image.Data(), templ.Rec(), c.masked ? mask.Get() : nullptr, level);
            const int mw = c.width - c.w + 1;
            const int mh = c.height - c.h + 1;
            const std::vector<CellPosition> positions = Positions(mw, mh);
            std::vector<std::uint32_t> counts(positions.size());
            packed.Count(positions.data(), static_cast<int>(positions.size()), counts.data());
            int off = 0;
            for (std::size_t i = 0; i < positions.size(); ++i) {
                std::uint32_t plain = 0;
                for (int r = 0; r < c.h; ++r) {
                    for (int k = 0; k < c.w; ++k) {
                        if (!c.masked || mask.At(k, r)) {
                            const unsigned differing = templ.At(k, r) ^ *image.At(positions[i].x + k, positions[i].y + r);
                            plain += differing;
                        }
                    }
                }
                off += counts[i] != plain;
            }
            EXPECT_EQ(off, 0) << "of " << positions.size() << " windows";
        }
    }
}

}  // namespace
