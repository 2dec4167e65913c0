// Every window of a row through AVX-512 multiply-adds from image rows converted to floats once each.
#include "FloatRows.h"

#include "VectorLevel.h"

#include <algorithm>
#include <cstdint>

#include "Intrinsics.h"

namespace tremova {

namespace {

constexpr int kLanes = 16;   // windows of one vector
constexpr int kVectors = 8;  // vectors of a block
constexpr int kBlock = kLanes * kVectors;
constexpr int kRetryRows = 8;
// Every third vector loads its pixels straight from memory instead of shifting two aligned vectors:
// the shifts and the loads then share the work between the vector and the load units.
constexpr int kSplitEvery = 3;

struct BlockInput {
    const float* const* rows;  // image rows under the template, from the block's row on
    const float* templ;
    const int* runRow;
    const int* runColumn;
    const int* runStart;
    const int* runLength;
    int runCount;
    const float* means;  // method 5: the mean of every window of the row
};

enum class Terms { SquaredDifferences, Products, Covariance };

#if defined(__x86_64__) || defined(__i386__)

// GCC keeps arrays of this many registers in memory as well, so the registers are named one by one.
#define TREMOVA_EACH_VECTOR(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7)
#define TREMOVA_EACH_LOAD(X) TREMOVA_EACH_VECTOR(X) X(8)
#define TREMOVA_EACH_SHIFT(X)                                                                                  \
    X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15)

// Windows x0 .. x0 + 127: lane l of vector v adds the terms of window x0 + 16 v + l in pixel order.
// A window vector at pixel k starts at image offset 16 v + k, rarely on a 64-byte boundary, and a load
// across two cache lines costs about two. So the image goes in aligned vectors A_0 .. A_8 of sixteen
// pixels, and the vector at offset 16 v + s is the concatenation of A_v and A_v+1 shifted by s, for the
// sixteen shifts s of each group of sixteen offsets (every kSplitEvery-th vector loads it directly).
// Rows of the ring are 64-byte aligned.
// Method 5: each lane subtracts its window's mean from the pixel, d = float(i) - mean, and adds d x e
// with the product rounded before the addition, as the one-window walk does.
template <Terms kTerms>
__attribute__((target("avx512f,fma"))) void Block(const BlockInput& in, int x0, float* out)
{
#define TREMOVA_ZERO(v)                                                                                        \
    __m512 a##v = _mm512_setzero_ps();                                                                         \
    const __m512 m##v = kTerms == Terms::Covariance ? _mm512_loadu_ps(in.means + x0 + kLanes * (v)) : a##v;
    TREMOVA_EACH_VECTOR(TREMOVA_ZERO)
#undef TREMOVA_ZERO
    for (int r = 0; r < in.runCount; ++r) {
        const int start = in.runColumn[r] + x0;
        const int o0 = start % kLanes;
        const float* base = in.rows[in.runRow[r]] + (start - o0);
        const float* t = in.templ + in.runStart[r] - o0;  // t[o] for the offsets o0 .. o0 + n - 1
        const int end = o0 + in.runLength[r];
        for (int q = 0; kLanes * q < end; ++q) {
            const float* bq = base + kLanes * q;
            const float* tq = t + kLanes * q;
            const int sLo = q == 0 ? o0 : 0;
            const int sHi = std::min(kLanes, end - kLanes * q);
#define TREMOVA_LOAD(j) const __m512i A##j = _mm512_castps_si512(_mm512_load_ps(bq + kLanes * (j)));
            TREMOVA_EACH_LOAD(TREMOVA_LOAD)
#undef TREMOVA_LOAD
#define TREMOVA_TERM(v, v1)                                                                                    \
    {                                                                                                          \
        const bool direct = (v) % kSplitEvery == kSplitEvery - 1;                                               \
        const __m512 i = kShift == 0 ? _mm512_castsi512_ps(A##v)                                               \
                         : direct    ? _mm512_loadu_ps(bq + kLanes * (v) + kShift)                             \
                                     : _mm512_castsi512_ps(_mm512_alignr_epi32(A##v1, A##v, kShift));          \
        if (kTerms == Terms::SquaredDifferences) {                                                             \
            const __m512 d = _mm512_sub_ps(tk, i);                                                             \
            a##v = _mm512_fmadd_ps(d, d, a##v);                                                                \
        } else if (kTerms == Terms::Covariance) {                                                              \
            const __m512 d = _mm512_sub_ps(i, m##v);                                                           \
            a##v = _mm512_add_ps(a##v, _mm512_mul_ps(d, tk));                                                  \
        } else {                                                                                               \
            a##v = _mm512_fmadd_ps(tk, i, a##v);                                                               \
        }                                                                                                      \
    }
#define TREMOVA_SHIFT(s)                                                                                       \
    if ((s) >= sLo && (s) < sHi) {                                                                             \
        constexpr int kShift = (s);                                                                            \
        const __m512 tk = _mm512_set1_ps(tq[s]);                                                               \
        TREMOVA_TERM(0, 1) TREMOVA_TERM(1, 2) TREMOVA_TERM(2, 3) TREMOVA_TERM(3, 4)                            \
        TREMOVA_TERM(4, 5) TREMOVA_TERM(5, 6) TREMOVA_TERM(6, 7) TREMOVA_TERM(7, 8)                            \
    }
            TREMOVA_EACH_SHIFT(TREMOVA_SHIFT)
#undef TREMOVA_SHIFT
#undef TREMOVA_TERM
        }
    }
#define TREMOVA_STORE(v) _mm512_storeu_ps(out + x0 + kLanes * (v), a##v);
    TREMOVA_EACH_VECTOR(TREMOVA_STORE)
#undef TREMOVA_STORE
}

#undef TREMOVA_EACH_SHIFT
#undef TREMOVA_EACH_LOAD
#undef TREMOVA_EACH_VECTOR

#endif

}  // namespace

FloatRows::FloatRows(const ZkImageData& image, const std::vector<std::uint8_t>& templ,
                     const std::vector<TemplateRun>& runs, int templWidth, int templHeight, int method)
    : m_image(image), m_method(method), m_h(templHeight), m_templWidth(templWidth), m_cellsPerRow(image.width - templWidth + 1),
      m_templ(templ.begin(), templ.end())
{
    for (const TemplateRun& run : runs) {
        const int row = static_cast<int>(run.imageOffset / image.widthStep);
        const int column = static_cast<int>(run.imageOffset % image.widthStep);
        m_runRow.push_back(row);
        m_runColumn.push_back(column);
        m_runStart.push_back(run.templateStart);
        m_runLength.push_back(run.length);
    }
    // Rows start on 64-byte boundaries and leave room for the aligned vectors past a window's last pixel.
    m_rowStride = (image.width + 3 * kLanes - 1) / kLanes * kLanes;
    m_ring.assign(static_cast<std::size_t>(std::max(m_h, 1)) * static_cast<std::size_t>(m_rowStride) + kLanes, 0.0f);
    const auto address = reinterpret_cast<std::uintptr_t>(m_ring.data());
    m_ringStart = m_ring.data() + (kLanes - address / sizeof(float) % kLanes) % kLanes;
}

void FloatRows::UseExactSums(const ZkImageData& templ)
{
    m_exact = std::make_unique<WindowSums>(m_image, templ,
                                           m_method == 3 ? ExactTerms::SquaredDifferences : ExactTerms::Products);
}

void FloatRows::UseCentredTemplate(const std::vector<float>& centred)
{
    m_templ = centred;
}

bool FloatRows::Usable(int method, int cellsPerRow)
{
    return (method == 3 || method == 4 || method == 5) && cellsPerRow >= kBlock && ActiveVectorLevel() == VectorLevel::Avx512;
}

const float* FloatRows::ImageRow(int y) const
{
    return m_ringStart + static_cast<std::size_t>(y % m_h) * static_cast<std::size_t>(m_rowStride);
}

// Every template pixel takes part and no sum reaches 2^24, so each window's sum is exact and its mean
// the float of the exact sum over the pixel count, as the one-window scorer forms it.
void FloatRows::RowMeans(int y)
{
    const int width = m_image.width;
    m_columnTotals.resize(static_cast<std::size_t>(width));
    std::uint32_t* totals = m_columnTotals.data();
    auto addRow = [&](int row, bool add) {
        const unsigned char* p = m_image.imageData + static_cast<std::ptrdiff_t>(row) * m_image.widthStep;
        for (int x = 0; x < width; ++x) {
            totals[x] = add ? totals[x] + p[x] : totals[x] - p[x];
        }
    };
    // The column sums slide down to a row less than half the template's height below.
    if (m_meansRow >= 0 && y > m_meansRow && 2 * (y - m_meansRow) < m_h) {
        for (int r = m_meansRow + 1; r <= y; ++r) {
            addRow(r - 1, false);
            addRow(r + m_h - 1, true);
        }
    } else {
        std::fill(m_columnTotals.begin(), m_columnTotals.end(), 0u);
        for (int r = 0; r < m_h; ++r) {
            addRow(y + r, true);
        }
    }
    m_meansRow = y;
    m_columns.resize(static_cast<std::size_t>(width) + 1);
    std::uint32_t* sums = m_columns.data();
    sums[0] = 0;
    for (int x = 0; x < width; ++x) {
        sums[x + 1] = sums[x] + totals[x];
    }
    const float count = static_cast<float>(m_templWidth * m_h);
    m_means.resize(static_cast<std::size_t>(m_cellsPerRow));
    for (int x = 0; x < m_cellsPerRow; ++x) {
        m_means[static_cast<std::size_t>(x)] = static_cast<float>(sums[x + m_templWidth] - sums[x]) / count;
    }
}

void FloatRows::ScoreRow(int y, float* out)
{
    PrepareRow(y);
    // The last block moves left to end with the row: the windows it scores again get the same sums.
    for (int x0 = 0; x0 < m_cellsPerRow; x0 += kBlock) {
        ScoreAt(std::min(x0, m_cellsPerRow - kBlock), out);
    }
}

void FloatRows::ScoreBlock(int y, int x0, float* out)
{
    PrepareRow(y);
    ScoreAt(x0, out);
}

void FloatRows::PrepareRow(int y)
{
    if (y == m_preparedRow) {
        return;
    }
    m_preparedRow = y;
#if defined(__x86_64__) || defined(__i386__)
    for (m_nextRow = std::max(m_nextRow, y); m_nextRow < y + m_h; ++m_nextRow) {
        const unsigned char* p = m_image.imageData + static_cast<std::ptrdiff_t>(m_nextRow) * m_image.widthStep;
        float* f = m_ringStart + static_cast<std::size_t>(m_nextRow % m_h) * static_cast<std::size_t>(m_rowStride);
        for (int x = 0; x < m_image.width; ++x) {
            f[x] = static_cast<float>(p[x]);
        }
    }
    m_rows.resize(static_cast<std::size_t>(m_h));
    for (int r = 0; r < m_h; ++r) {
        m_rows[static_cast<std::size_t>(r)] = ImageRow(y + r);
    }
    if (m_method == 5) {
        RowMeans(y);
    }
    if (m_exact) {
        m_exact->PrepareRow(y);
    }
    m_roundedAbove.resize(static_cast<std::size_t>((m_cellsPerRow + kBlock - 1) / kBlock), 0);
#endif
}

void FloatRows::ScoreAt(int start, float* out)
{
#if defined(__x86_64__) || defined(__i386__)
    const BlockInput in{m_rows.data(),      m_templ.data(),     m_runRow.data(),
                        m_runColumn.data(), m_runStart.data(),  m_runLength.data(),
                        static_cast<int>(m_runRow.size()), m_means.data()};
    static_assert(WindowSums::kBlock == kBlock, "the exact sums come in the blocks of the float sums");
    static_assert(kBlockWindows == kBlock, "one block of windows");
    std::uint8_t& rounded = m_roundedAbove[static_cast<std::size_t>((start + kBlock - 1) / kBlock)];
    // Windows a row apart share all but one image row, so a block whose sums passed 2^24 on the row
    // above most likely does again: it tries the integer sums only every kRetryRows rows.
    if (m_exact && (!rounded || m_preparedRow % kRetryRows == 0)) {
        std::uint32_t exact[kBlock];
        m_exact->Block(start, exact);
        rounded = *std::max_element(exact, exact + kBlock) >= (1u << 24);
        if (!rounded) {
            for (int k = 0; k < kBlock; ++k) {
                out[start + k] = static_cast<float>(exact[k]);
            }
            return;
        }
    }
    if (m_method == 3) {
        Block<Terms::SquaredDifferences>(in, start, out);
    } else if (m_method == 4) {
        Block<Terms::Products>(in, start, out);
    } else {
        Block<Terms::Covariance>(in, start, out);
    }
#else
    (void)start;
    (void)out;
#endif
}

CentredBlocks::CentredBlocks(const unsigned char* image, std::ptrdiff_t stride, int imageWidth,
                             const std::vector<float>& centred, int templWidth, int templHeight)
    : m_image(image), m_stride(stride), m_imageWidth(imageWidth), m_templWidth(templWidth), m_templHeight(templHeight),
      m_centred(centred)
{
    for (int r = 0; r < templHeight; ++r) {
        m_runRow.push_back(r);
        m_runColumn.push_back(0);
        m_runStart.push_back(r * templWidth);
        m_runLength.push_back(templWidth);
    }
    // Room for the aligned vectors past the last window's last pixel, as in the float rows.
    m_rowStride = (kBlock + templWidth + 3 * kLanes - 1) / kLanes * kLanes;
    m_buffer.assign(static_cast<std::size_t>(templHeight) * static_cast<std::size_t>(m_rowStride) + kLanes, 0.0f);
    const auto address = reinterpret_cast<std::uintptr_t>(m_buffer.data());
    m_start = m_buffer.data() + (kLanes - address / sizeof(float) % kLanes) % kLanes;
    m_rows.resize(static_cast<std::size_t>(templHeight));
    for (int r = 0; r < templHeight; ++r) {
        m_rows[static_cast<std::size_t>(r)] = m_start + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_rowStride);
    }
    m_columns.resize(static_cast<std::size_t>(kBlock + templWidth));
}

bool CentredBlocks::Usable(VectorLevel level)
{
    return level == VectorLevel::Avx512;
}

void CentredBlocks::Score(int x0, int y, float* out)
{
#if defined(__x86_64__) || defined(__i386__)
    // The vectors past the last window's pixels read floats of the pixels right of them, where the image
    // has them; the products they give belong to no window.
    const int span = std::min(m_rowStride, m_imageWidth - x0);
    const int windowSpan = kBlock + m_templWidth - 1;
    std::uint32_t* sums = m_columns.data();
    std::fill(m_columns.begin(), m_columns.end(), 0u);
    for (int r = 0; r < m_templHeight; ++r) {
        const unsigned char* p = m_image + static_cast<std::ptrdiff_t>(y + r) * m_stride + x0;
        float* f = m_start + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_rowStride);
        for (int c = 0; c < span; ++c) {
            f[c] = static_cast<float>(p[c]);
        }
        for (int c = 0; c < windowSpan; ++c) {
            sums[c + 1] += p[c];
        }
    }
    for (int c = 1; c <= windowSpan; ++c) {
        sums[c] += sums[c - 1];  // entry c: the sum of columns 0 .. c - 1
    }
    // Every template pixel takes part and no sum reaches 2^24: the mean is the scorer's.
    const float count = static_cast<float>(m_templWidth * m_templHeight);
    float means[kBlock];
    for (int k = 0; k < kBlock; ++k) {
        means[k] = static_cast<float>(sums[k + m_templWidth] - sums[k]) / count;
    }
    const BlockInput in{m_rows.data(),      m_centred.data(),  m_runRow.data(),
                        m_runColumn.data(), m_runStart.data(), m_runLength.data(),
                        m_templHeight,      means};
    Block<Terms::Covariance>(in, 0, out);
#else
    (void)x0;
    (void)y;
    (void)out;
#endif
}

}  // namespace tremova
