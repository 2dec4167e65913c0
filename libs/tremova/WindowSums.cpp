// The products of 128 neighbouring windows through AVX-512 VNNI dot products over byte permutes, and
// the image sums beside them; compiled for those instruction sets function by function.
#include "WindowSums.h"

#include "VectorLevel.h"

#include <algorithm>

#include "Intrinsics.h"

namespace tremova {

namespace {

constexpr int kLanes = 16;  // windows of one vector
constexpr int kMaxPixels = 65536;  // (t - 128) i sums of this many pixels stay inside 32 bits

#if defined(__x86_64__) || defined(__i386__)

#define TREMOVA_VNNI __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vnni")))

// 64 bytes from p, those at or past `end` read as 0 (nothing past the image is touched).
TREMOVA_VNNI inline __m512i LoadBefore(const unsigned char* p, const unsigned char* end)
{
    const std::ptrdiff_t left = end - p;
    if (left >= 64) {
        return _mm512_loadu_si512(p);
    }
    return left <= 0 ? _mm512_setzero_si512() : _mm512_maskz_loadu_epi8((std::uint64_t{1} << left) - 1, p);
}

// Lane l of vector v gathers sum over pixels k of (t_k - 128) x i[16 v + l + k] of each row. For a group
// of four pixels 4 q .. 4 q + 3 the bytes i[16 v + l + 4 q + j] come out of two 64-byte pieces of the
// image row by one permute, and one dot product adds the four products to the lane.
TREMOVA_VNNI void CrossBlock(const unsigned char* const* rows, const std::int32_t* quadTempl, int quads, int h,
                             const unsigned char* end, std::int32_t* out)
{
    alignas(64) std::uint8_t table[4][64];
    for (int m = 0; m < 4; ++m) {
        for (int l = 0; l < kLanes; ++l) {
            for (int j = 0; j < 4; ++j) {
                table[m][4 * l + j] = static_cast<std::uint8_t>(kLanes * m + l + j);
            }
        }
    }
    const __m512i idx0 = _mm512_load_si512(table[0]);
    const __m512i idx1 = _mm512_load_si512(table[1]);
    const __m512i idx2 = _mm512_load_si512(table[2]);
    const __m512i idx3 = _mm512_load_si512(table[3]);
    __m512i a0 = _mm512_setzero_si512(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    for (int r = 0; r < h; ++r) {
        const unsigned char* p = rows[r];
        const std::int32_t* tq = quadTempl + static_cast<std::ptrdiff_t>(r) * quads;
        for (int q = 0; q < quads; ++q, p += 4) {
            const __m512i r0 = LoadBefore(p, end);
            const __m512i r1 = LoadBefore(p + 64, end);
            const __m512i r2 = LoadBefore(p + 128, end);
            const __m512i t = _mm512_set1_epi32(tq[q]);
            a0 = _mm512_dpbusd_epi32(a0, _mm512_permutex2var_epi8(r0, idx0, r1), t);
            a1 = _mm512_dpbusd_epi32(a1, _mm512_permutex2var_epi8(r0, idx1, r1), t);
            a2 = _mm512_dpbusd_epi32(a2, _mm512_permutex2var_epi8(r0, idx2, r1), t);
            a3 = _mm512_dpbusd_epi32(a3, _mm512_permutex2var_epi8(r0, idx3, r1), t);
            a4 = _mm512_dpbusd_epi32(a4, _mm512_permutex2var_epi8(r1, idx0, r2), t);
            a5 = _mm512_dpbusd_epi32(a5, _mm512_permutex2var_epi8(r1, idx1, r2), t);
            a6 = _mm512_dpbusd_epi32(a6, _mm512_permutex2var_epi8(r1, idx2, r2), t);
            a7 = _mm512_dpbusd_epi32(a7, _mm512_permutex2var_epi8(r1, idx3, r2), t);
        }
    }
    _mm512_storeu_si512(out, a0);
    _mm512_storeu_si512(out + 16, a1);
    _mm512_storeu_si512(out + 32, a2);
    _mm512_storeu_si512(out + 48, a3);
    _mm512_storeu_si512(out + 64, a4);
    _mm512_storeu_si512(out + 80, a5);
    _mm512_storeu_si512(out + 96, a6);
    _mm512_storeu_si512(out + 112, a7);
}

#undef TREMOVA_VNNI

bool InstructionsPresent()
{
    return ProcessorHas(Extension::Vnni) && ProcessorHas(Extension::Vbmi);
}

#endif

}  // namespace

WindowSums::WindowSums(const ZkImageData& image, const ZkImageData& templ, ExactTerms terms)
    : m_image(image), m_w(templ.width), m_h(templ.height), m_terms(terms), m_quads((templ.width + 3) / 4)
{
    m_quadTempl.assign(static_cast<std::size_t>(m_h) * m_quads, 0);
    for (int r = 0; r < m_h; ++r) {
        const unsigned char* trow = templ.imageData + static_cast<std::ptrdiff_t>(r) * templ.widthStep;
        for (int c = 0; c < m_w; ++c) {
            const auto shifted = static_cast<std::uint8_t>(static_cast<int>(trow[c]) - 128);
            std::int32_t& quad = m_quadTempl[static_cast<std::size_t>(r) * m_quads + c / 4];
            quad = static_cast<std::int32_t>(static_cast<std::uint32_t>(quad) |
                                             static_cast<std::uint32_t>(shifted) << (8 * (c % 4)));
            m_sumTemplSq += static_cast<std::int64_t>(trow[c]) * trow[c];
        }
    }
    const std::size_t width = static_cast<std::size_t>(image.width);
    m_columnSums.assign(width, 0);
    m_columnSquares.assign(width, 0);
    m_windowSums.assign(width, 0);
    m_windowSquares.assign(width, 0);
    m_rows.resize(static_cast<std::size_t>(m_h));
}

bool WindowSums::Usable(const ZkImageData& templ, bool wholeTemplate)
{
#if defined(__x86_64__) || defined(__i386__)
    return wholeTemplate && ActiveVectorLevel() == VectorLevel::Avx512 && InstructionsPresent() && templ.width > 0 &&
           static_cast<std::int64_t>(templ.width) * templ.height <= kMaxPixels;
#else
    (void)templ;
    (void)wholeTemplate;
    return false;
#endif
}

void WindowSums::PrepareRow(int y)
{
    const int width = m_image.width;
    // Through local pointers: stores through the vectors could otherwise alias their own fields.
    std::uint32_t* columns = m_columnSums.data();
    std::uint32_t* columnSquares = m_columnSquares.data();
    auto addRow = [&](int row, bool add) {
        const unsigned char* p = m_image.imageData + static_cast<std::ptrdiff_t>(row) * m_image.widthStep;
        if (add) {
            for (int x = 0; x < width; ++x) {
                columns[x] += p[x];
                columnSquares[x] += static_cast<std::uint32_t>(p[x]) * p[x];
            }
        } else {
            for (int x = 0; x < width; ++x) {
                columns[x] -= p[x];
                columnSquares[x] -= static_cast<std::uint32_t>(p[x]) * p[x];
            }
        }
    };
    // The column sums slide down to a row less than half the template's height below.
    if (m_y >= 0 && y > m_y && 2 * (y - m_y) < m_h) {
        for (int r = m_y + 1; r <= y; ++r) {
            addRow(r - 1, false);
            addRow(r + m_h - 1, true);
        }
    } else {
        std::fill(m_columnSums.begin(), m_columnSums.end(), 0u);
        std::fill(m_columnSquares.begin(), m_columnSquares.end(), 0u);
        for (int r = 0; r < m_h; ++r) {
            addRow(y + r, true);
        }
    }
    m_y = y;
    std::uint32_t* windows = m_windowSums.data();
    std::uint32_t* windowSquares = m_windowSquares.data();
    std::uint32_t sum = 0;
    std::uint32_t squares = 0;
    for (int x = 0; x < m_w; ++x) {
        sum += columns[x];
        squares += columnSquares[x];
    }
    windows[0] = sum;
    windowSquares[0] = squares;
    for (int x = m_w; x < width; ++x) {
        sum += columns[x] - columns[x - m_w];
        squares += columnSquares[x] - columnSquares[x - m_w];
        windows[x + 1 - m_w] = sum;
        windowSquares[x + 1 - m_w] = squares;
    }
    for (int r = 0; r < m_h; ++r) {
        m_rows[static_cast<std::size_t>(r)] = m_image.imageData + static_cast<std::ptrdiff_t>(y + r) * m_image.widthStep;
    }
}

void WindowSums::Block(int x0, std::uint32_t* out)
{
#if defined(__x86_64__) || defined(__i386__)
    std::vector<const unsigned char*>& rows = m_blockRows;
    rows.resize(m_rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r] = m_rows[r] + x0;
    }
    const unsigned char* end =
        m_image.imageData + static_cast<std::ptrdiff_t>(m_image.height - 1) * m_image.widthStep + m_image.width;
    std::int32_t cross[kBlock];
    CrossBlock(rows.data(), m_quadTempl.data(), m_quads, m_h, end, cross);
    for (int k = 0; k < kBlock; ++k) {
        const std::size_t x = static_cast<std::size_t>(x0 + k);
        // sum t i = sum (t - 128) i + 128 sum i; every sum is exact
        const std::int64_t products = static_cast<std::int64_t>(cross[k]) + 128 * static_cast<std::int64_t>(m_windowSums[x]);
        out[k] = static_cast<std::uint32_t>(m_terms == ExactTerms::Products
                                                ? products
                                                : m_sumTemplSq - 2 * products + static_cast<std::int64_t>(m_windowSquares[x]));
    }
#else
    (void)x0;
    (void)out;
#endif
}

}  // namespace tremova

