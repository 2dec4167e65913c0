// Image rows regrouped by column modulo a stride.
#include "StrideRows.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tremova {

namespace {

#if defined(__SSE2__)
// Byte i of v[j] becomes byte j of v[i]. Each round pairs vector i with vector i + 8 and interleaves
// their halves; with the vector number and the byte number read as one 8-bit index, a round turns the
// index by one bit, so four rounds swap its halves.
void Transpose16(__m128i* v)
{
    for (int round = 0; round < 4; ++round) {
        __m128i next[16];
        for (int i = 0; i < 8; ++i) {
            next[2 * i] = _mm_unpacklo_epi8(v[i], v[i + 8]);
            next[2 * i + 1] = _mm_unpackhi_epi8(v[i], v[i + 8]);
        }
        std::copy(next, next + 16, v);
    }
}
#endif

}  // namespace

StrideRows::StrideRows(const ZkImageData& image, int stride)
    : m_image(image), m_stride(std::max(1, stride)),
      m_stretch((image.width + m_stride - 1) / m_stride + kSpareLanes),
      m_rowStep(m_stretch * m_stride), m_built(static_cast<std::size_t>(image.height), 0)
{
}

const unsigned char* StrideRows::Rows(int first, int count)
{
    if (m_rows.empty()) {
        m_rows.resize(static_cast<std::size_t>(m_rowStep) * static_cast<std::size_t>(m_image.height));
    }
    for (int y = first; y < first + count; ++y) {
        if (!m_built[static_cast<std::size_t>(y)]) {
            Build(y);
        }
    }
    return m_rows.data();
}

void StrideRows::Build(int y)
{
    const unsigned char* in = m_image.imageData + static_cast<std::ptrdiff_t>(y) * m_image.widthStep;
    unsigned char* out = m_rows.data() + static_cast<std::ptrdiff_t>(y) * m_rowStep;
    const int s = m_stride;
    const int width = m_image.width;
    int k = 0;  // columns k x s + r of every residue r below k are in place
#if defined(__SSE2__)
    // Sixteen columns of sixteen residues at once: the 16 x 16 bytes loaded from 16 stride-spaced places,
    // transposed, so each residue's 16 bytes store in one piece. The last residue piece may load past the
    // residues into the next columns, so every load stays inside the row.
    for (; (k + 16) * s + 16 <= width; k += 16) {
        for (int r0 = 0; r0 < s; r0 += 16) {
            __m128i v[16];
            for (int i = 0; i < 16; ++i) {
                v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + (k + i) * s + r0));
            }
            Transpose16(v);
            for (int j = 0; j < 16 && r0 + j < s; ++j) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<std::ptrdiff_t>(r0 + j) * m_stretch + k), v[j]);
            }
        }
    }
#endif
    for (int r = 0; r < s; ++r) {
        unsigned char* stretch = out + static_cast<std::ptrdiff_t>(r) * m_stretch;
        int column = k;
        for (int c = k * s + r; c < width; c += s, ++column) {
            stretch[column] = in[c];
        }
        std::fill(stretch + column, stretch + m_stretch, static_cast<unsigned char>(0));
    }
    m_built[static_cast<std::size_t>(y)] = 1;
}

}  // namespace tremova
