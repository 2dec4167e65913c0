// Row- and block-sum bounds of the XOR, difference and squared-difference scores.
#include "RowSumBounds.h"

#include "ScoreTerms.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include "Intrinsics.h"
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tremova {

namespace {

constexpr int kGroup = 256;  // neighbouring cells bounded together
constexpr int kLanes = 16;   // of them, summed in registers at once

#if defined(__x86_64__) || defined(__i386__)

// The register blocks of Walk with whole rows, sixteen neighbours a vector and two vectors a pass: the
// same integer sums |T_r - I_r| and (kSquares, rows up to 128 wide) (T_r - I_r)^2 as the narrow form.
// Returns how many leading neighbours it summed, a multiple of kLanes.
template <bool kSquares>
__attribute__((target("avx512f,avx512bw,avx2"))) int WideRowBlocks(const std::int32_t* const* rowStarts,
                                                                  const std::int32_t* templRows, int h, int count,
                                                                  std::int32_t* sumAbs, double* sumSq)
{
    constexpr int kVectors = 2;
    int k0 = 0;
    for (; k0 + kLanes <= count; k0 += kVectors * kLanes) {
        const int vectors = k0 + kVectors * kLanes <= count ? kVectors : 1;
        __m512i a[kVectors];
        __m512i q[2 * kVectors];
        for (__m512i& v : a) {
            v = _mm512_setzero_si512();
        }
        for (__m512i& v : q) {
            v = _mm512_setzero_si512();
        }
        for (int r = 0; r < h; ++r) {
            const std::int32_t* row = rowStarts[r] + k0;
            const __m512i t = _mm512_set1_epi32(templRows[r]);
            for (int v = 0; v < vectors; ++v) {
                const __m512i magnitude = _mm512_abs_epi32(_mm512_sub_epi32(t, _mm512_loadu_si512(row + kLanes * v)));
                a[v] = _mm512_add_epi32(a[v], magnitude);
                if (kSquares) {
                    const __m512i square = _mm512_madd_epi16(magnitude, magnitude);
                    q[2 * v] = _mm512_add_epi64(q[2 * v], _mm512_cvtepu32_epi64(_mm512_castsi512_si256(square)));
                    q[2 * v + 1] =
                        _mm512_add_epi64(q[2 * v + 1], _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(square, 1)));
                }
            }
        }
        for (int v = 0; v < vectors; ++v) {
            _mm512_storeu_si512(sumAbs + k0 + kLanes * v, a[v]);
            if (kSquares) {
                alignas(64) std::int64_t lanes[kLanes];
                _mm512_store_si512(lanes, q[2 * v]);
                _mm512_store_si512(lanes + kLanes / 2, q[2 * v + 1]);
                for (int l = 0; l < kLanes; ++l) {
                    sumSq[k0 + kLanes * v + l] = static_cast<double>(lanes[l]);
                }
            }
        }
        if (vectors == 1) {
            return k0 + kLanes;
        }
    }
    return k0;
}

#endif

}  // namespace

RowSumBounds::RowSumBounds(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method,
                           int blockWidth)
    : m_image(image), m_method(method), m_w(templ.width), m_h(templ.height),
      m_cellsPerRow(image.width - templ.width + 1), m_blockWidth(std::max(1, std::min(blockWidth, templ.width)))
{
    const bool known = method == 1 || method == -1 || method == 2 || method == -2 || method == 3;
    // The float bound needs n u well below 1; the counts' bounds need 255 n below 2^31.
    if (!known || m_w <= 0 || m_h <= 0 || m_cellsPerRow <= 0 || static_cast<std::int64_t>(m_w) * m_h > 65536) {
        return;
    }
    for (int r = 0; mask && r < m_h; ++r) {
        const unsigned char* mrow = mask->imageData + static_cast<std::ptrdiff_t>(r) * mask->widthStep;
        if (std::find(mrow, mrow + m_w, 0) != mrow + m_w) {
            return;  // a masked pixel leaves the row sums of the image apart from the score's pixels
        }
    }
    m_templ = templ;
    m_built.assign(static_cast<std::size_t>(image.height), 0);
    m_usable = true;
}

// The template's block sums, when the first cell is bounded: a search whose grid is too sparse for the
// bounds never asks for them, and a large template's take a noticeable part of a short search.
void RowSumBounds::SumTemplateRows()
{
    for (int r = 0; r < m_h; ++r) {
        const unsigned char* trow = m_templ.imageData + static_cast<std::ptrdiff_t>(r) * m_templ.widthStep;
        for (int start = 0; start < m_w; start += m_blockWidth) {
            std::int32_t sum = 0;
            for (int c = start; c < std::min(m_w, start + m_blockWidth); ++c) {
                sum += trow[c];
            }
            m_templRows.push_back(sum);
        }
    }
}

// Prefix sums of one image row: a block's sum is the difference of two, wrapping alike on both sides.
const std::uint32_t* RowSumBounds::PrefixRow(int y)
{
    const std::size_t length = static_cast<std::size_t>(m_cellsPerRow) + static_cast<std::size_t>(m_w);
    const std::size_t offset = static_cast<std::size_t>(y) * length;
    if (!m_built[static_cast<std::size_t>(y)]) {
        if (m_prefixRows.empty()) {
            m_prefixRows.resize(static_cast<std::size_t>(m_image.height) * length);
        }
        const unsigned char* p = m_image.imageData + static_cast<std::ptrdiff_t>(y) * m_image.widthStep;
        std::uint32_t* out = m_prefixRows.data() + offset;
        out[0] = 0;
        for (std::size_t c = 0; c + 1 < length; ++c) {
            out[c + 1] = out[c] + p[c];
        }
        m_built[static_cast<std::size_t>(y)] = 1;
    }
    return m_prefixRows.data() + offset;
}

// Sliding sums of one image row over the template's width, through a prefix sum.
const std::int32_t* RowSumBounds::Row(int y)
{
    const std::size_t offset = static_cast<std::size_t>(y) * static_cast<std::size_t>(m_cellsPerRow);
    if (!m_built[static_cast<std::size_t>(y)]) {
        if (m_rows.empty()) {
            m_rows.resize(static_cast<std::size_t>(m_image.height) * static_cast<std::size_t>(m_cellsPerRow));
        }
        const unsigned char* p = m_image.imageData + static_cast<std::ptrdiff_t>(y) * m_image.widthStep;
        const int width = m_cellsPerRow + m_w - 1;
        m_prefix.resize(static_cast<std::size_t>(width) + 1);
        m_prefix[0] = 0;
        for (int c = 0; c < width; ++c) {
            m_prefix[c + 1] = m_prefix[c] + p[c];  // wraps alike on both sides of each difference
        }
        std::int32_t* out = m_rows.data() + offset;
        for (int x = 0; x < m_cellsPerRow; ++x) {
            out[x] = static_cast<std::int32_t>(m_prefix[x + m_w] - m_prefix[x]);
        }
        m_built[static_cast<std::size_t>(y)] = 1;
    }
    return m_rows.data() + offset;
}

// Calls cell(i, sumAbs, sumSq) for every position, the sums over the template's blocks b of |T_b - I_b|
// and (with kSquares) of (T_b - I_b)^2 / (pixels of b); neighbouring positions on a row are summed
// together. Sums of absolute values stay below 255 w h <= 2^24 and fit 32 bits; the squares are summed
// as integers below 2^53 in double, exactly, and divided once, within 2^-52 of the quotient.
template <bool kSquares, typename Cell>
void RowSumBounds::Walk(const MatchScorer::Position* positions, int n, Cell cell)
{
    if (m_templRows.empty()) {
        SumTemplateRows();
    }
    std::int32_t sumAbs[kGroup];
    double sumSq[kGroup];
    double shortSq[kGroup];  // of a shorter last block on each row
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && j - i < kGroup && positions[j].y == positions[i].y && positions[j].x == positions[j - 1].x + 1) {
            ++j;
        }
        const int count = j - i;
        std::fill(sumAbs, sumAbs + count, 0);
        std::fill(sumSq, sumSq + count, 0.0);
        std::fill(shortSq, shortSq + count, 0.0);
        if (m_blockWidth >= m_w) {
            m_rowStarts.resize(static_cast<std::size_t>(m_h));
            for (int r = 0; r < m_h; ++r) {
                m_rowStarts[static_cast<std::size_t>(r)] = Row(positions[i].y + r) + positions[i].x;
            }
            // Blocks of neighbours whose sums stay in registers over all rows.
            int k0 = 0;
#if defined(__SSE2__)
            // |d| <= 255 w stays below 2^15 for templates up to 128 wide, so one 16-bit multiply-add
            // squares it exactly; the squares gather in 64-bit lanes.
            const bool squares16 = m_w <= 128;
            if (m_level == VectorLevel::Avx512 && (!kSquares || squares16)) {
                k0 = WideRowBlocks<kSquares>(m_rowStarts.data(), m_templRows.data(), m_h, count, sumAbs, sumSq);
            }
            for (; (!kSquares || squares16) && k0 + kLanes <= count; k0 += kLanes) {
                __m128i a[kLanes / 4];
                __m128i q[kLanes / 2];
                for (__m128i& v : a) {
                    v = _mm_setzero_si128();
                }
                for (__m128i& v : q) {
                    v = _mm_setzero_si128();
                }
                for (int r = 0; r < m_h; ++r) {
                    const std::int32_t* row = m_rowStarts[static_cast<std::size_t>(r)] + k0;
                    const __m128i t = _mm_set1_epi32(m_templRows[static_cast<std::size_t>(r)]);
                    for (int v = 0; v < kLanes / 4; ++v) {
                        const __m128i d = _mm_sub_epi32(t, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * v)));
                        const __m128i sign = _mm_srai_epi32(d, 31);
                        const __m128i magnitude = _mm_sub_epi32(_mm_xor_si128(d, sign), sign);
                        a[v] = _mm_add_epi32(a[v], magnitude);
                        if (kSquares) {
                            const __m128i square = _mm_madd_epi16(magnitude, magnitude);
                            q[2 * v] = _mm_add_epi64(q[2 * v], _mm_unpacklo_epi32(square, _mm_setzero_si128()));
                            q[2 * v + 1] = _mm_add_epi64(q[2 * v + 1], _mm_unpackhi_epi32(square, _mm_setzero_si128()));
                        }
                    }
                }
                for (int v = 0; v < kLanes / 4; ++v) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(sumAbs + k0 + 4 * v), a[v]);
                }
                if (kSquares) {
                    alignas(16) std::int64_t lanes[kLanes];
                    for (int v = 0; v < kLanes / 2; ++v) {
                        _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 2 * v), q[v]);
                    }
                    for (int l = 0; l < kLanes; ++l) {
                        sumSq[k0 + l] = static_cast<double>(lanes[l]);
                    }
                }
            }
#endif
            for (; k0 + kLanes <= count; k0 += kLanes) {
                std::int32_t a[kLanes] = {};
                double q[kLanes] = {};
                for (int r = 0; r < m_h; ++r) {
                    const std::int32_t* row = m_rowStarts[static_cast<std::size_t>(r)] + k0;
                    const std::int32_t t = m_templRows[static_cast<std::size_t>(r)];
                    for (int l = 0; l < kLanes; ++l) {
                        const std::int32_t d = t - row[l];
                        a[l] += d < 0 ? -d : d;
                        if (kSquares) {
                            q[l] += static_cast<double>(d) * d;
                        }
                    }
                }
                std::copy(a, a + kLanes, sumAbs + k0);
                std::copy(q, q + kLanes, sumSq + k0);
            }
            for (int r = 0; r < m_h && k0 < count; ++r) {
                const std::int32_t* row = m_rowStarts[static_cast<std::size_t>(r)];
                const std::int32_t t = m_templRows[static_cast<std::size_t>(r)];
                for (int k = k0; k < count; ++k) {
                    const std::int32_t d = t - row[k];
                    sumAbs[k] += d < 0 ? -d : d;
                    if (kSquares) {
                        sumSq[k] += static_cast<double>(d) * d;
                    }
                }
            }
        } else {
            const std::int32_t* t = m_templRows.data();
            for (int r = 0; r < m_h; ++r) {
                const std::uint32_t* prefix = PrefixRow(positions[i].y + r) + positions[i].x;
                for (int start = 0; start < m_w; start += m_blockWidth, ++t) {
                    const int length = std::min(m_blockWidth, m_w - start);
                    double* squares = length == m_blockWidth ? sumSq : shortSq;
                    for (int k = 0; k < count; ++k) {
                        const std::int32_t d = *t - static_cast<std::int32_t>(prefix[k + start + length] - prefix[k + start]);
                        sumAbs[k] += d < 0 ? -d : d;
                        if (kSquares) {
                            squares[k] += static_cast<double>(d) * d;
                        }
                    }
                }
            }
        }
        // The squares' integer sums are exact in double; each block length divides once.
        const int shortLength = m_w % m_blockWidth;
        for (int k = 0; kSquares && k < count; ++k) {
            sumSq[k] = m_blockWidth >= m_w ? sumSq[k] / m_w
                                           : sumSq[k] / m_blockWidth + (shortLength ? shortSq[k] / shortLength : 0.0);
        }
        for (int k = 0; k < count; ++k) {
            cell(i + k, sumAbs[k], sumSq[k]);
        }
        i = j;
    }
}

void RowSumBounds::Bound(const MatchScorer::Position* positions, int n, std::uint32_t* lo, std::uint32_t* hi)
{
    const auto most = static_cast<std::uint32_t>(255 * m_w * m_h);  // every pixel term is at most 255
    Walk<false>(positions, n, [&](int i, std::int32_t sumAbs, double) {
        lo[i] = static_cast<std::uint32_t>(sumAbs);
        hi[i] = most;
    });
}

// The exact sum S of squared differences is at least sum (T_b - I_b)^2 / (pixels of b) (the mean of
// squares is at least the square of the mean), and the walk's float sum lies within S x gamma of S,
// every term being non-negative; the upper bound is the largest sum the pixels allow.
void RowSumBounds::Bound(const MatchScorer::Position* positions, int n, float* lo, float* hi)
{
    const double cells = static_cast<double>(m_w) * m_h;
    const double nu = cells * kUnitRoundoff;
    const double gamma = nu / (1.0 - nu);
    const float most = FloatAbove(65025.0 * cells * (1.0 + gamma));
    const double shrink = (1.0 - gamma) * (1.0 - 1e-12);
    Walk<true>(positions, n, [&](int i, std::int32_t, double sumSq) {
        lo[i] = FloatBelow(sumSq * shrink);
        hi[i] = most;
    });
}

}  // namespace tremova
