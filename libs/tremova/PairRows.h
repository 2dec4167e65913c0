// Method -4's products and squares two pixels per instruction, through the bfloat16 dot products.
#pragma once

#include "LargeBuffer.h"
#include "RowKernels.h"
#include "VectorLevel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tremova {

/// The row kernels' ProductsAndSquares for -4 with the bfloat16 dot product, which adds to each
/// single-precision lane the product of a pair's high halves, then that of its low halves, each addition
/// rounded to nearest even as a fused multiply-add. 8-bit values are exact in bfloat16 and their
/// products in single precision, so a lane adding pixel k in the high half and pixel k + 1 in the low one
/// forms the walk's own sums. The image is held as such pairs, pixel c high and c + 1 low, its rows
/// converted once, when a window first needs them. Borrows the image; one thread at a time.
class PairRows {
public:
    /// runs and templ (the pixels that take part, in run order) as the scorer walks them.
    PairRows(const unsigned char* image, std::ptrdiff_t stride, int width, int height,
             const std::vector<TemplateRun>& runs, const std::vector<std::uint8_t>& templ);

    /// True where the pairs pay: templates of 128 x 128 pixels or more, whose walks run 10-25% faster
    /// (those of 32 and 64 pixels gain little on small images and lose on camera images, their many short
    /// walks leaving the pairs, four bytes a pixel, out of the cache), over images of up to 2^21 pixels (a
    /// camera image's pairs take fresh pages each search, which cost more than its few walks save), on
    /// processors that issue a bfloat16 dot product as often as a fused multiply-add (see FullRate).
    static bool Pays(int templPixels, std::ptrdiff_t imagePixels)
    {
        return templPixels >= 128 * 128 && imagePixels <= (std::ptrdiff_t{1} << 21) && FullRate();
    }

    /// True where the bfloat16 dot products issue about as often as the fused multiply-adds: AMD's, where
    /// Zen 4 paid. Sapphire Rapids issues one per 2.3 cycles against two multiply-adds a cycle, so there two
    /// pixels a dot product lose to one a multiply-add (640 x 480 images, 128 x 128 templates: 1.2 times as
    /// long). Checked once per process.
    static bool FullRate();

    /// True where a pass of up to some six vectors takes about as long as a pass of one, waiting on the dot
    /// products' latency (AMD from family 0x1A: the dot product's latency is long beside its issue rate), so
    /// cells spared in a pass rarely spare time. Checked once per process.
    static bool WaitsOnLatency();

    /// True at the AVX-512 level where the processor has the bfloat16 dot products and they round each of
    /// their two additions in turn (checked once per process), while the rounding mode in force is to
    /// nearest.
    static bool Usable(VectorLevel level);

    /// products[16 v + k], squares[16 v + k]: the sums of the window at windows[v] + k (a pointer into the
    /// image), v < vectors <= kMaxCrossRowVectors; every lane's window lies inside the image.
    void Sums(const unsigned char* const* windows, int vectors, float* products, float* squares);

    /// products[k], squares[k] of the windows at offsets[k] from the image's first pixel, k < count <= 16,
    /// anywhere inside the image: GatheredCross's transposed lanes, paired (gathers of the pairs take
    /// longer).
    void GatheredSums(const std::int32_t* offsets, int count, float* products, float* squares) const;

private:
    void PrepareRows(int first, int last);

    const unsigned char* m_image;
    std::ptrdiff_t m_stride;
    int m_width;
    int m_height;
    int m_firstRow = 0;  // template rows the runs span, from the window's row
    int m_lastRow = 0;
    std::vector<std::uint32_t, UnfilledLargeBufferAllocator<std::uint32_t>> m_pairs;  // per pixel, row by row
    std::vector<std::uint8_t> m_ready;         // per image row: its pairs are in place
    int m_readyFirst = 0;                      // rows last made ready together (none yet)
    int m_readyLast = -1;
    std::vector<TemplateRun> m_runs;           // imageOffset as in the image; templateStart in pairs
    std::vector<std::uint32_t> m_templPairs;   // per run, t_k high and t_(k+1) low (0 past the run)
};

}  // namespace tremova
