// The gathered cross-correlation walks against the walk of each lane's window alone, bit for bit: whole rows
// of lengths on and off four pixels, masked runs short and long, sums that pass 2^24 early, late and never
// (the walk starting past the exact dot products or from the first pixel), one group of one to sixteen
// windows (up to eight in 256-bit lanes) or two side by side, and a window that ends on the image's last
// byte (a guard page after it catches any read past it).
#include "GatheredCross.h"
#include "GuardedImage.h"
#include "RowKernels.h"
#include "VectorLevel.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using tremova::GatheredCross;
using tremova::TemplateRun;
using tremova::VectorLevel;

using tremova_test::Bits;
using tremova_test::GuardedImage;

namespace {

// One window's products and squares, pixel by pixel in run order, each addition rounded on its own.
void Walk(const unsigned char* window, const std::vector<TemplateRun>& runs, const std::vector<float>& templ,
          float* products, float* squares)
{
    float p = 0.0f;
    float q = 0.0f;
    for (const TemplateRun& run : runs) {
        for (int k = 0; k < run.length; ++k) {
            const float i = window[run.imageOffset + k];
            const float product = templ[static_cast<std::size_t>(run.templateStart + k)] * i;
            const float square = i * i;
            p = p + product;
            q = q + square;
        }
    }
    *products = p;
    *squares = q;
}

TEST(GatheredCross, EachLaneSumsItsWindowAsTheWalkDoes)
{
    if (!GatheredCross::Usable(tremova::ActiveVectorLevel(), 0)) {
        GTEST_SKIP() << "no gathered lanes at this level";
    }
    const struct {
        const char* what;
        int width, height, w, h, lo, hi, templLo;
        int maskRuns;  // masked: runs of 1 .. 2 maskRuns + 1 pixels (4 .. when shortest is 4), gaps between them
        int shortest;
    } cases[] = {
        {"small sums, never past 2^24", 90, 20, 9, 6, 0, 40, 0, 0, 1},
        {"past 2^24 late, rows of 45", 203, 60, 45, 31, 0, 255, 0, 0, 1},
        {"past 2^24 early, most later additions rounding", 140, 80, 64, 64, 250, 255, 250, 0, 1},
        {"bright, rows of 47", 150, 40, 47, 17, 220, 255, 200, 0, 1},
        {"dark windows, bright template, rows of 128", 260, 150, 128, 128, 0, 60, 200, 0, 1},
        {"masked, runs of four and more", 180, 40, 33, 19, 100, 255, 0, 9, 4},
        {"masked, odd runs from one pixel", 180, 40, 33, 19, 100, 255, 0, 6, 1},
        {"one pixel wide", 33, 12, 1, 7, 0, 255, 0, 0, 1},
    };
    std::mt19937 rng(11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GuardedImage image(c.width, c.height);
        ASSERT_NE(image.Pixels(), nullptr);
        image.FillUniform(rng, c.lo, c.hi);
        std::vector<TemplateRun> runs;
        int pixels = 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w;) {
                int length = c.w;
                if (c.maskRuns) {
                    length = std::min(c.w - x, std::max(c.shortest, 1 + 2 * std::uniform_int_distribution<int>(0, c.maskRuns)(rng)));
                    if (c.w - x - length > 0 && c.w - x - length < c.shortest + 1) {
                        length = c.w - x;  // no run shorter than the shortest at the row's end
                    }
                }
                runs.push_back({static_cast<std::ptrdiff_t>(y) * c.width + x, pixels, length});
                pixels += length;
                x += length + (c.maskRuns ? 1 : 0);
            }
        }
        std::uniform_int_distribution<int> templPixel(c.templLo, 255);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pixels));
        std::vector<float> templ(bytes.size());
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            bytes[k] = static_cast<std::uint8_t>(templPixel(rng));
            templ[k] = bytes[k];
        }
        const int lastX = c.width - c.w;
        const int lastY = c.height - c.h;
        int off = 0;
        // Many groups: the first lane past 2^24 in each decides where the walk starts.
        for (int count : {1, 5, GatheredCross::kWindows, 2, 16, 16, 9, 16, 16, 3, 16, 16, 17, 24, 32, 32, 8}) {
            std::vector<std::int32_t> offsets(static_cast<std::size_t>(count));
            for (int k = 0; k < count; ++k) {
                // The last window ends on the image's last pixel.
                const int x = k == count - 1 ? lastX : std::uniform_int_distribution<int>(0, lastX)(rng);
                const int y = k == count - 1 ? lastY : std::uniform_int_distribution<int>(0, lastY)(rng);
                offsets[static_cast<std::size_t>(k)] = y * c.width + x;
            }
            const std::uint8_t* const starts[] = {nullptr, bytes.data()};  // from the first pixel, past the exact sums
            for (const std::uint8_t* templBytes : starts) {
                std::vector<float> products(static_cast<std::size_t>(count));
                std::vector<float> squares(products.size());
                GatheredCross::Sums(image.Pixels(), offsets.data(), count, runs.data(), static_cast<int>(runs.size()),
                                    templ.data(), products.data(), squares.data(), templBytes);
                for (int k = 0; k < count; ++k) {
                    float p = 0.0f;
                    float q = 0.0f;
                    Walk(image.Pixels() + offsets[static_cast<std::size_t>(k)], runs, templ, &p, &q);
                    off += Bits(products[static_cast<std::size_t>(k)]) != Bits(p);
                    off += Bits(squares[static_cast<std::size_t>(k)]) != Bits(q);
                }
            }
        }
        EXPECT_EQ(off, 0);
    }
}

}  // namespace
