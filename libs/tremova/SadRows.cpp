// Sums of absolute differences of neighbouring windows through AVX-512's byte-difference sums, compiled
// for that instruction set function by function so the rest of the library runs anywhere.
#include "SadRows.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"  // GCC 12's undefined registers in the intrinsics
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#endif

namespace tremova {

namespace {

constexpr int kRegister = 64;  // bytes of one AVX-512 register
constexpr int kPass = 16;      // registers of sums one pass keeps, the windows it adds up together

#if defined(__x86_64__) || defined(__i386__)

#define TREMOVA_SAD512 __attribute__((target("avx512f,avx512bw")))

// One pass over one chunk of every template row: K registers of sums. Register k's segment s holds the
// window starting at row + k + s x segment; masks[k] picks the bytes of the chunk that belong to windows
// of the pass (none for a window past the stretch, so nothing outside the image is read). With
// kUniform every register takes masks[0]. The sums start from `lanes`; when `group` (the 64-bit lanes of
// a segment) is given, each segment's total goes to its first lane at the end. kFull: every byte of
// every register belongs to a window of the pass, so the loads need no mask.
// GCC keeps an array of sixteen registers in memory as well, so the sums are named one by one.
#define TREMOVA_SAD_LANES(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7)
#define TREMOVA_SAD_LANES16_HIGH(X) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15)
#define TREMOVA_SAD_LANES16(X) TREMOVA_SAD_LANES(X) TREMOVA_SAD_LANES16_HIGH(X)

template <int K, bool kUniform, bool kFull = false>
TREMOVA_SAD512 void Pass(const unsigned char* row, std::ptrdiff_t stride, const std::uint8_t* templ,
                         std::ptrdiff_t templStride, int h, const std::uint64_t* masks, int group,
                         std::uint64_t* lanes)
{
    static_assert(K == 8 || K == 16, "passes of eight or sixteen registers");
#define TREMOVA_DECLARE(k)                                                                                     \
    __m512i acc##k = (k) < K ? _mm512_loadu_si512(lanes + 8 * (k)) : _mm512_setzero_si512();                   \
    const __mmask64 m##k = masks[kUniform ? 0 : ((k) < K ? (k) : 0)];
    TREMOVA_SAD_LANES16(TREMOVA_DECLARE)
#undef TREMOVA_DECLARE
    for (int r = 0; r < h; ++r, row += stride, templ += templStride) {
        const __m512i t = _mm512_loadu_si512(templ);
#define TREMOVA_ADD(k) acc##k = _mm512_add_epi64(acc##k, _mm512_sad_epu8(TREMOVA_LOAD(k), t));
        if (kFull) {
#define TREMOVA_LOAD(k) _mm512_loadu_si512(row + (k))
            TREMOVA_SAD_LANES(TREMOVA_ADD)
            if (K == 16) {
                TREMOVA_SAD_LANES16_HIGH(TREMOVA_ADD)
            }
#undef TREMOVA_LOAD
        } else {
#define TREMOVA_LOAD(k) _mm512_maskz_loadu_epi8(m##k, row + (k))
            TREMOVA_SAD_LANES(TREMOVA_ADD)
            if (K == 16) {
                TREMOVA_SAD_LANES16_HIGH(TREMOVA_ADD)
            }
#undef TREMOVA_LOAD
        }
#undef TREMOVA_ADD
    }
    // Folds each register so that a segment's sum lands in its first 64-bit lane.
#define TREMOVA_STORE(k)                                                                                       \
    if ((k) < K) {                                                                                             \
        if (group >= 2) {                                                                                      \
            acc##k = _mm512_add_epi64(acc##k, _mm512_shuffle_epi32(acc##k, _MM_PERM_BADC));                    \
        }                                                                                                      \
        if (group >= 4) {                                                                                      \
            acc##k = _mm512_add_epi64(acc##k, _mm512_shuffle_i64x2(acc##k, acc##k, 0xB1));                     \
        }                                                                                                      \
        if (group >= 8) {                                                                                      \
            acc##k = _mm512_add_epi64(acc##k, _mm512_shuffle_i64x2(acc##k, acc##k, 0x4E));                     \
        }                                                                                                      \
        _mm512_storeu_si512(lanes + 8 * (k), acc##k);                                                         \
    }
    TREMOVA_SAD_LANES16(TREMOVA_STORE)
#undef TREMOVA_STORE
}

#undef TREMOVA_SAD_LANES16
#undef TREMOVA_SAD_LANES16_HIGH
#undef TREMOVA_SAD_LANES
#undef TREMOVA_SAD512

#endif

}  // namespace

SadRows::SadRows(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, VectorLevel level)
    : m_image(image.imageData), m_stride(image.widthStep), m_w(templ.width), m_h(templ.height)
{
#if defined(__x86_64__) || defined(__i386__)
    if (level != VectorLevel::Avx512 || m_w <= 0 || m_h <= 0 ||
        static_cast<std::uint64_t>(m_w) * static_cast<std::uint64_t>(m_h) * 255 >= (std::uint64_t{1} << 32)) {
        return;
    }
    for (int r = 0; mask && r < m_h; ++r) {
        const unsigned char* mrow = mask->imageData + static_cast<std::ptrdiff_t>(r) * mask->widthStep;
        if (std::find(mrow, mrow + m_w, 0) != mrow + m_w) {
            return;
        }
    }
    m_segment = 8;
    while (m_segment < m_w && m_segment < kRegister) {
        m_segment *= 2;
    }
    m_chunks = (m_w + kRegister - 1) / kRegister;
    const int copies = m_w <= kRegister ? kRegister / m_segment : 1;
    m_templ.assign(static_cast<std::size_t>(m_h) * m_chunks * kRegister, 0);
    for (int r = 0; r < m_h; ++r) {
        const unsigned char* trow = templ.imageData + static_cast<std::ptrdiff_t>(r) * templ.widthStep;
        for (int c = 0; c < m_chunks; ++c) {
            std::uint8_t* reg = m_templ.data() + (static_cast<std::size_t>(r) * m_chunks + c) * kRegister;
            const int length = std::min(kRegister, m_w - c * kRegister);
            for (int s = 0; s < copies; ++s) {
                std::memcpy(reg + s * m_segment, trow + c * kRegister, static_cast<std::size_t>(length));
            }
        }
    }
    for (int c = 0; c < m_chunks; ++c) {
        const int length = std::min(kRegister, m_w - c * kRegister);
        const std::uint64_t segmentMask = length == kRegister ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
        std::uint64_t m = 0;
        for (int s = 0; s < copies; ++s) {
            m |= segmentMask << (s * m_segment);
        }
        m_chunkMasks.push_back(m);
    }
    m_usable = true;
#else
    (void)mask;
    (void)level;
#endif
}

// A block of windows is x0 + k + s x segment for k below Reach() and s below Copies(): 64 neighbours
// when a row takes at most half a register, else 16 of them one per register.
int SadRows::Copies() const
{
    return m_w <= kRegister ? kRegister / m_segment : 1;
}

int SadRows::Reach() const
{
    return Copies() > 1 ? m_segment : kPass;
}

// The masks of one pass, per chunk and register: in a block that ends inside the stretch only the
// segments of windows before `end` are read.
void SadRows::PassMasks(int first, bool whole, int perPass, int end, std::uint64_t* masks) const
{
    const int copies = Copies();
    const std::uint64_t segmentBits = m_segment == kRegister ? ~std::uint64_t{0} : (std::uint64_t{1} << m_segment) - 1;
    for (int c = 0; c < m_chunks; ++c) {
        const std::uint64_t chunk = m_chunkMasks[static_cast<std::size_t>(c)];
        for (int k = 0; k < (whole ? 1 : perPass); ++k) {
            std::uint64_t valid = whole ? ~std::uint64_t{0} : 0;
            for (int s = 0; !whole && s < copies; ++s) {
                if (first + k + s * m_segment < end) {
                    valid |= segmentBits << (s * m_segment);
                }
            }
            masks[c * perPass + k] = chunk & valid;
        }
    }
}

// The sums of one pass over every chunk; each window's total ends in the first 64-bit lane of its
// segment.
void SadRows::RunPass(const unsigned char* row, bool whole, int perPass, const std::uint64_t* masks,
                      std::uint64_t* lanes) const
{
#if defined(__x86_64__) || defined(__i386__)
    const int laneGroup = Copies() > 1 ? m_segment / 8 : 8;  // 64-bit sums per window
    const std::ptrdiff_t templStride = static_cast<std::ptrdiff_t>(m_chunks) * kRegister;
    std::fill(lanes, lanes + 8 * perPass, std::uint64_t{0});
    for (int c = 0; c < m_chunks; ++c) {
        const std::uint8_t* t = m_templ.data() + c * kRegister;
        const std::uint64_t* cm = masks + c * perPass;
        const unsigned char* p = row + c * kRegister;
        const int group = c + 1 == m_chunks ? laneGroup : 1;
        if (perPass == 8) {
            (whole ? Pass<8, true> : Pass<8, false>)(p, m_stride, t, templStride, m_h, cm, group, lanes);
        } else if (whole && cm[0] == ~std::uint64_t{0}) {
            Pass<kPass, true, true>(p, m_stride, t, templStride, m_h, cm, group, lanes);
        } else {
            (whole ? Pass<kPass, true> : Pass<kPass, false>)(p, m_stride, t, templStride, m_h, cm, group, lanes);
        }
    }
#else
    (void)row;
    (void)whole;
    (void)perPass;
    (void)masks;
    (void)lanes;
#endif
}

void SadRows::Score(int x, int y, int n, std::uint32_t* out) const
{
    const int copies = Copies();
    const int reach = Reach();
    const int perPass = std::min(kPass, reach);
    const int block = reach * copies;
    const int end = x + n;
    const int laneGroup = copies > 1 ? m_segment / 8 : 8;
    std::vector<std::uint64_t> heapMasks;
    std::uint64_t localMasks[kPass * 4];
    std::uint64_t* masks = localMasks;
    if (m_chunks > 4) {
        heapMasks.resize(static_cast<std::size_t>(m_chunks) * kPass);
        masks = heapMasks.data();
    }
    std::uint64_t lanes[kPass * 8];
    const unsigned char* rowStart = m_image + static_cast<std::ptrdiff_t>(y) * m_stride;
    for (int x0 = x; x0 < end; x0 += block) {
        // A last block that would run past the stretch moves left to end with it when the stretch holds
        // a whole block: its first windows get the same scores again, cheaper than masked loads.
        if (x0 + block > end && end - x >= block) {
            x0 = end - block;
        }
        const bool whole = x0 + block <= end;
        for (int k0 = 0; k0 < reach && x0 + k0 < end; k0 += perPass) {
            PassMasks(x0 + k0, whole, perPass, end, masks);
            RunPass(rowStart + x0 + k0, whole, perPass, masks, lanes);
            for (int s = 0; s < copies; ++s) {
                for (int k = 0; k < perPass; ++k) {
                    const int cell = x0 + k0 + k + s * m_segment;
                    if (whole || cell < end) {
                        out[cell - x] = static_cast<std::uint32_t>(lanes[8 * k + s * laneGroup]);
                    }
                }
            }
        }
    }
}

}  // namespace tremova

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC diagnostic pop
#endif
