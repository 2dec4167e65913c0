// The chunk sums give every window's exact P, S and Q, whole, half, quarter and paired-group chunks (these
// where the processor takes them), for template widths on and off the padded group counts and chunks that end
// at the image's last byte (a guard page after it catches any read past it). So do the stretch passes of
// neighbouring windows.
#include "DotStretches.h"
#include "DotSums.h"
#include "ExactSumChunks.h"
#include "GuardedImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using tremova_test::GuardedImage;

namespace {

TEST(ExactSumChunks, GiveEveryWindowsExactSums)
{
    if (!tremova::DotSumsAvailable()) {
        GTEST_SKIP() << "no 8-bit dot products on this processor";
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    struct Size {
        int w;
        int h;
    };
    // Widths inside and at the edge of each padded group count (4, 8, 16, 32 words of four bytes).
    for (const Size size : {Size{1, 3}, Size{5, 2}, Size{16, 4}, Size{17, 7}, Size{32, 32}, Size{33, 5}, Size{64, 9},
                            Size{65, 3}, Size{100, 2}, Size{128, 4}}) {
        const int w = size.w;
        const int h = size.h;
        const int width = w + 64 + 40;
        GuardedImage image(width, h + 2);
        ASSERT_TRUE(image.Valid());
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < width; ++x) {
                // Mostly random, with stretches of 255 (the largest products and squares).
                *image.At(x, y) = static_cast<unsigned char>((x / 7 + y) % 5 == 0 ? 255 : byte(rng));
            }
        }
        std::vector<int> templ(static_cast<std::size_t>(w) * h);
        for (int& t : templ) {
            t = byte(rng) % 3 == 0 ? 255 : byte(rng);
        }
        const int groups = tremova::ChunkGroups(w);
        ASSERT_GE(4 * groups, w);
        std::vector<std::int32_t> words(static_cast<std::size_t>(groups) * h, 0);
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const auto shifted = static_cast<std::uint8_t>(static_cast<std::int8_t>(templ[r * w + c] - 128));
                words[static_cast<std::size_t>(r * groups + c / 4)] |= static_cast<std::int32_t>(
                    static_cast<std::uint32_t>(shifted) << (8 * (c % 4)));
            }
        }
        // Chunks on the last rows of corners that reach the image's end at every distance that changes the
        // loads, and one well inside.
        for (int y : {0, image.Height() - h}) {
            for (int left : {w, w + 1, w + 3, w + 31, w + 34, w + 40, w + 58, w + 59, w + 63, w + 66, 34, 35, 67, width}) {
                const int x0 = width - std::min(left, width);
                const int available = width - x0;
                if (available < w) {
                    continue;
                }
                const int windows = std::min(64, available - w + 1);
                std::vector<std::int64_t> p(64), s(64), q(64);
                std::vector<std::uint32_t> boxSums(64), boxSquares(64);
                std::vector<std::int64_t> wantP(64), wantS(64), wantQ(64);
                for (int k = 0; k < windows; ++k) {
                    for (int r = 0; r < h; ++r) {
                        for (int c = 0; c < w; ++c) {
                            const std::int64_t i = *image.At(x0 + k + c, y + r);
                            wantP[k] += templ[r * w + c] * i;
                            wantS[k] += i;
                            wantQ[k] += i * i;
                        }
                    }
                    boxSums[k] = static_cast<std::uint32_t>(wantS[k]);
                    boxSquares[k] = static_cast<std::uint32_t>(wantQ[k]);
                }
                // Every window, every third from the second (the columns slid past the skipped ones), every
                // window and every second of the half chunk's (with the box sums, the half chunk), and the
                // first 16 but one (the quarter chunk), and the first 32 (the tailed half chunk of 32 groups).
                std::vector<std::uint8_t> every, some, half, firstHalf, firstQuarter, first32;
                for (int d = 0; d < windows; ++d) {
                    every.push_back(static_cast<std::uint8_t>(d));
                    if (d % 3 == 1) {
                        some.push_back(static_cast<std::uint8_t>(d));
                    }
                    if (d < tremova::kHalfChunk) {
                        half.push_back(static_cast<std::uint8_t>(d));
                    }
                    if (d % 2 == 0 && d < tremova::kHalfChunk) {
                        firstHalf.push_back(static_cast<std::uint8_t>(d));
                    }
                    if (d != 1 && d < 16) {
                        firstQuarter.push_back(static_cast<std::uint8_t>(d));
                    }
                    if (d < 32) {
                        first32.push_back(static_cast<std::uint8_t>(d));
                    }
                }
                for (bool boxes : {false, true}) {
                    for (const std::vector<std::uint8_t>* offsets : {&every, &some, &half, &firstHalf, &firstQuarter, &first32}) {
                        const char* which = offsets == &some ? ", some windows"
                                            : offsets == &half ? ", half"
                                            : offsets == &firstHalf ? ", first half"
                                            : offsets == &firstQuarter ? ", first quarter"
                                            : offsets == &first32 ? ", first 32" : "";
                        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " at " + std::to_string(x0) + "," +
                                     std::to_string(y) + (boxes ? ", box sums" : ", column sums") + which);
                        const int count = static_cast<int>(offsets->size());
                        const bool quarter = boxes && offsets == &firstQuarter && tremova::QuarterChunksFit(w);
                        const auto sumsOf = quarter ? tremova::ExactQuarterSums : tremova::ExactChunkSums;
                        sumsOf(image.At(x0, y), width, w, h, words.data(), available, boxes ? boxSums.data() : nullptr,
                               boxes ? boxSquares.data() : nullptr, offsets->data(), count, p.data(), s.data(), q.data());
                        int off = 0;
                        for (int k = 0; k < count; ++k) {
                            const int d = (*offsets)[static_cast<std::size_t>(k)];
                            off += p[k] != wantP[d] || s[k] != wantS[d] || q[k] != wantQ[d];
                        }
                        EXPECT_EQ(off, 0);
                        // The paired groups' chunk over the same windows, up to its span.
                        if (boxes && tremova::PairedChunksFit(w)) {
                            const int within = static_cast<int>(
                                std::lower_bound(offsets->begin(), offsets->end(), tremova::kPairedChunk) - offsets->begin());
                            tremova::ExactPairedChunkSums(image.At(x0, y), width, w, h, words.data(), available,
                                                          boxSums.data(), boxSquares.data(), offsets->data(), within,
                                                          p.data(), s.data(), q.data());
                            int pairedOff = 0;
                            for (int k = 0; k < within; ++k) {
                                const int d = (*offsets)[static_cast<std::size_t>(k)];
                                pairedOff += p[k] != wantP[d] || s[k] != wantS[d] || q[k] != wantQ[d];
                            }
                            EXPECT_EQ(pairedOff, 0) << "paired groups";
                        }
                    }
                }
            }
        }
    }
}

// Stretches of 4, 8 and 16 windows whose last window ends on the image's last byte, or 15, 16 or 17 bytes
// before it (where the plain loads past the pieces start), for whole pieces, a piece and a part, and a part
// alone; and for rows of at most 32 pixels taken two to a vector, whole 32-byte halves or parts, with and
// without a lone last row: each window's sum of (t - 128) x i, with byte permutes and without, the image's
// end known or not.
TEST(ExactSumChunks, StretchesEndingAtTheImagesLastByteGiveEachWindowsSums)
{
    if (!tremova::DotSumsAvailable()) {
        GTEST_SKIP() << "no 8-bit dot products on this processor";
    }
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    const struct {
        int w, h;
        bool paired;
    } cases[] = {{128, 5, false}, {64, 5, false}, {100, 5, false}, {40, 5, false},
                 {32, 4, true},   {32, 5, true},  {24, 6, true},   {17, 3, true}};
    for (const auto& c : cases) {
        const int w = c.w;
        const int h = c.h;
        for (const int stretch : {4, 8, 16}) {
            const int width = w + stretch + 20;
            GuardedImage image(width, h);
            ASSERT_TRUE(image.Valid());
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < width; ++x) {
                    *image.At(x, y) = static_cast<unsigned char>(byte(rng));
                }
            }
            std::vector<std::int8_t> templ(static_cast<std::size_t>(w) * h);
            for (auto& t : templ) {
                t = static_cast<std::int8_t>(byte(rng) - 128);
            }
            std::vector<tremova::TemplateRun> runs;
            for (int r = 0; r < h; ++r) {
                runs.push_back({static_cast<std::ptrdiff_t>(r) * width, r * w, w});
            }
            const unsigned char* end = image.At(width - 1, h - 1) + 1;
            struct Pass {
                int before;
                bool ended;
                bool shifts;
            };
            std::vector<Pass> passes;
            for (const int before : {0, 15, 16, 17}) {
                for (const bool ended : {false, true}) {
                    for (const bool shifts : {true, false}) {
                        passes.push_back({before, ended, shifts});
                    }
                }
            }
            for (const Pass& pass : passes) {
                const int before = pass.before;
                const bool ended = pass.ended;
                const bool shifts = pass.shifts;
                const int x0 = width - w - stretch + 1 - before;  // the last window's last byte `before` the image's last
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (c.paired ? " paired, " : ", ") +
                             std::to_string(stretch) + " windows, permutes " + std::to_string(shifts) + ", ending " +
                             std::to_string(before) + " before the end" + (ended ? ", known" : ""));
                tremova::AllowStretchShifts(shifts);
                std::int64_t out[tremova::kStretchWindows] = {};
                tremova::DotStretch(templ.data(), image.At(x0, 0), runs.data(), h, stretch, c.paired, out,
                                    ended ? end : nullptr);
                for (int k0 = 0; k0 < stretch; ++k0) {
                    std::int64_t expected = 0;
                    for (int r = 0; r < h; ++r) {
                        for (int k = 0; k < w; ++k) {
                            expected += static_cast<std::int64_t>(templ[static_cast<std::size_t>(r * w + k)]) *
                                        *image.At(x0 + k0 + k, r);
                        }
                    }
                    EXPECT_EQ(out[k0], expected) << "window " << k0;
                }
            }
            tremova::AllowStretchShifts(true);
        }
    }
}

}  // namespace
