// The row kernels against the walk of each lane's window alone, bit for bit: every kind of sums, one vector
// to the most a pass takes, vectors of two halves anywhere, whole rows and masked runs of odd lengths, runs
// longer than a converted stretch, sums past 2^24, constant images, and windows that end on the image's last
// byte (a guard page after it catches any read past it).
#include "GuardedImage.h"
#include "RowKernels.h"
#include "VectorLevel.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using tremova::RowInput;
using tremova::RowSums;
using tremova::TemplateRun;
using tremova::VectorLevel;

using tremova_test::Bits;
using tremova_test::GuardedImage;

namespace {

// One window's sums, pixel by pixel in run order, each operation rounded on its own.
void Walk(RowSums sums, const unsigned char* window, const std::vector<TemplateRun>& runs, const float* templ,
          float mean, float* first, float* second)
{
    // Both sums start at zero and each run is walked pixel by pixel in run order, so the
    // reference's rounding order is the one each kernel lane must reproduce exactly.
    float a = 0.0f;
    float b = 0.0f;
    for (const TemplateRun& run : runs) {
        for (int k = 0; k < run.length; ++k) {
            const float i = window[run.imageOffset + k];
            const float t = templ[run.templateStart + k];
            switch (sums) {
            case RowSums::SquaredDifferences: {
                const float d = t - i;
                // The square is kept in its own float before the add, so the reference rounds the
                // product first and the sum second.
                const float square = d * d;
                a = a + square;
                break;
            }
            case RowSums::Products:
            case RowSums::ProductsAndSquares: {
                const float product = t * i;
                const float square = i * i;
                a = a + product;
                b = b + square;
                break;
            }
            // The centred kinds (Covariance and CovarianceAndVariance): the image pixel is centred
            // by this lane's mean and multiplied by the template, which the test has already
            // centred.
            default: {
                const float d = i - mean;
                const float product = d * t;
                const float square = d * d;
                a = a + product;
                b = b + square;
            }
            }
        }
    }
    *first = a;
    *second = sums == RowSums::ProductsAndSquares || sums == RowSums::CovarianceAndVariance ? b : 0.0f;
}

// A wide kernel, the vector level it needs, and its lanes (windows per vector); sums takes the
// kind, the input, the vector count and the two output arrays of lanes × vectors floats.
struct Kernel {
    const char* name;
    VectorLevel level;
    int lanes;
    void (*sums)(RowSums, const RowInput&, int, float*, float*);
};

TEST(RowKernels, EachLaneSumsItsWindowAsTheWalkDoes)
{
    const Kernel kernels[] = {{"avx2", VectorLevel::Avx2, tremova::kAvx2Lanes, tremova::RowSumsAvx2},
                              {"avx512", VectorLevel::Avx512, tremova::kAvx512Lanes, tremova::RowSumsAvx512}};
    // width and height size the image, w and h the template; the image is filled uniformly from lo
    // to hi, and template pixels are drawn from templLo to 255.
    const struct {
        const char* what;
        int width, height, w, h, lo, hi, templLo;
        int maskRuns;  // masked: runs of 1 .. 2 maskRuns + 1 pixels, gaps between them
    } cases[] = {
        {"small sums, odd widths", 75, 9, 7, 4, 0, 40, 0, 0},
        {"past 2^24", 203, 40, 45, 31, 0, 255, 0, 0},
        {"bright past 2^24 early", 150, 30, 47, 17, 220, 255, 200, 0},
        {"rows longer than a converted stretch", 420, 6, 300, 3, 0, 255, 0, 0},
        {"masked, odd runs", 180, 26, 33, 19, 100, 255, 0, 6},
        {"masked, long odd runs", 260, 30, 150, 20, 0, 255, 0, 40},
        {"masked bright", 97, 24, 21, 21, 230, 255, 230, 6},
        {"constant 255", 140, 70, 64, 64, 255, 255, 255, 0},
        {"one pixel wide", 33, 12, 1, 7, 0, 255, 0, 0},
    };
    const RowSums kinds[] = {RowSums::SquaredDifferences, RowSums::Products, RowSums::ProductsAndSquares,
                             RowSums::Covariance, RowSums::CovarianceAndVariance};
    std::mt19937 rng(3);
    int kernelsRun = 0;
    for (const Kernel& kernel : kernels) {
        // Kernels above the active level are skipped; kernelsRun lets the test report a skip when
        // neither could run.
        if (tremova::ActiveVectorLevel() < kernel.level) {
            continue;
        }
        ++kernelsRun;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kernel.name) + ", " + c.what);
            GuardedImage image(c.width, c.height);
            ASSERT_NE(image.Pixels(), nullptr);
            image.FillUniform(rng, c.lo, c.hi);
            // Whole rows, or stretches of random odd lengths with gaps between them.
            std::vector<TemplateRun> runs;
            int pixels = 0;
            // Each run's imageOffset is relative to a window's top-left pixel and its
            // templateStart is the count of pixels before it; masked runs are odd lengths clipped
            // to the row's remaining width, followed by a gap of 1 to 3 pixels. For example,
            // maskRuns 6 gives lengths 1, 3, …, 13.
            for (int y = 0; y < c.h; ++y) {
                for (int x = 0; x < c.w;) {
                    const int length =
                        c.maskRuns ? std::min(c.w - x, 1 + 2 * std::uniform_int_distribution<int>(0, c.maskRuns)(rng))
                                   : c.w;
                    runs.push_back({static_cast<std::ptrdiff_t>(y) * c.width + x, pixels, length});
                    pixels += length;
                    x += length + (c.maskRuns ? std::uniform_int_distribution<int>(1, 3)(rng) : 0);
                }
            }
            std::uniform_int_distribution<int> templPixel(c.templLo, 255);
            // Integral template values are whole numbers; the centred copy subtracts 127.3, so the
            // centred kinds multiply by non-integer values.
            std::vector<float> integral(static_cast<std::size_t>(pixels));
            std::vector<float> centred(static_cast<std::size_t>(pixels));
            for (int k = 0; k < pixels; ++k) {
                integral[static_cast<std::size_t>(k)] = static_cast<float>(templPixel(rng));
                centred[static_cast<std::size_t>(k)] = integral[static_cast<std::size_t>(k)] - 127.3f;
            }
            // The last lane of a vector starting at lastX has its window's right edge on column
            // width − 1; the assertion makes sure one vector of lanes windows fits across the
            // image.
            const int lastX = c.width - c.w + 1 - kernel.lanes;
            const int lastY = c.height - c.h;
            ASSERT_GE(lastX, 0);
            // Mismatched lanes are counted over every kind and pass, and the count is checked once
            // per case.
            int off = 0;
            for (const RowSums kind : kinds) {
                const bool centredSums = kind == RowSums::Covariance || kind == RowSums::CovarianceAndVariance;
                // At the AVX-512 level ProductsAndSquares may take up to kMaxCrossRowVectors
                // vectors per call; every other kind and level takes up to kMaxRowVectors.
                const int most = kernel.level == VectorLevel::Avx512 && kind == RowSums::ProductsAndSquares
                                     ? tremova::kMaxCrossRowVectors
                                     : tremova::kMaxRowVectors;
                // -4 at the AVX-512 level also with vectors of two halves of eight windows each.
                const int layouts = most == tremova::kMaxCrossRowVectors ? 2 : 1;
                // pass enumerates the layout (0 whole vectors, 1 split halves) and the vector
                // count from 1 to most; for example, pass == most is layout 1 with one vector.
                for (int pass = 0; pass < layouts * most; ++pass) {
                    const int layout = pass / most;
                    const int vectors = pass % most + 1;
                    RowInput input{{}, runs.data(), static_cast<int>(runs.size()),
                                   centredSums ? centred.data() : integral.data(), nullptr, nullptr};
                    // Each lane gets a mean in tenths from 0 to 255; the kernel sees the means
                    // only for the centred kinds, and Walk ignores them otherwise.
                    std::vector<float> means(static_cast<std::size_t>(vectors * kernel.lanes));
                    for (float& m : means) {
                        m = static_cast<float>(std::uniform_int_distribution<int>(0, 2550)(rng)) / 10.0f;
                    }
                    if (centredSums) {
                        input.means = means.data();
                    }
                    // The last vector ends on the image's last pixel.
                    for (int v = 0; v < vectors; ++v) {
                        const int x = v == vectors - 1 ? lastX : std::uniform_int_distribution<int>(0, lastX)(rng);
                        const int y = v == vectors - 1 ? lastY : std::uniform_int_distribution<int>(0, lastY)(rng);
                        input.windows[v] = image.Pixels() + static_cast<std::ptrdiff_t>(y) * c.width + x;
                    }
                    // Halves anywhere, some right after their first halves, the last one ending on the last pixel.
                    const unsigned char* halves[tremova::kMaxCrossRowVectors];
                    // Only layout 1 sets halves; a half spans lanes/2 windows, so it may start
                    // lanes/2 further right than a whole vector. Every third vector (v % 3 == 1)
                    // takes its second half contiguous with its first.
                    for (int v = 0; layout == 1 && v < vectors; ++v) {
                        const int lastHalfX = lastX + kernel.lanes / 2;
                        const int x =
                            v == vectors - 1 ? lastHalfX : std::uniform_int_distribution<int>(0, lastHalfX)(rng);
                        const int y = v == vectors - 1 ? lastY : std::uniform_int_distribution<int>(0, lastY)(rng);
                        halves[v] = v % 3 == 1 ? input.windows[v] + kernel.lanes / 2
                                               : image.Pixels() + static_cast<std::ptrdiff_t>(y) * c.width + x;
                        // input.halves stays null in layout 0, so both the kernel and the
                        // reference read whole vectors there.
                        input.halves = halves;
                    }
                    std::vector<float> first(means.size());
                    std::vector<float> second(means.size());
                    kernel.sums(kind, input, vectors, first.data(), second.data());
                    for (int v = 0; v < vectors; ++v) {
                        for (int k = 0; k < kernel.lanes; ++k) {
                            const int lane = kernel.lanes * v + k;
                            float a = 0.0f;
                            float b = 0.0f;
                            // Lanes in the upper half read from that vector's second-half pointer,
                            // offset by k − lanes/2; the other lanes read from the vector's window
                            // pointer offset by k.
                            const unsigned char* window =
                                input.halves && k >= kernel.lanes / 2 ? input.halves[v] + k - kernel.lanes / 2
                                                                      : input.windows[v] + k;
                            // input.templ points at the centred or the integral template, matching
                            // the kind, so the reference uses the same values the kernel does.
                            Walk(kind, window, runs, input.templ, means[static_cast<std::size_t>(lane)], &a, &b);
                            const bool two = kind == RowSums::ProductsAndSquares || kind == RowSums::CovarianceAndVariance;
                            off += Bits(first[static_cast<std::size_t>(lane)]) != Bits(a);
                            // The second output is compared only for the kinds that produce two
                            // sums.
                            off += two && Bits(second[static_cast<std::size_t>(lane)]) != Bits(b);
                        }
                    }
                }
            }
            EXPECT_EQ(off, 0);
        }
    }
    // The skip comes after the loop, so a machine with only the lower level still runs and checks
    // that kernel.
    if (kernelsRun == 0) {
        GTEST_SKIP() << "no wide vector level";
    }
}

}  // namespace
