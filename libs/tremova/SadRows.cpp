// Sums of absolute differences of neighbouring windows through AVX-512's byte-difference sums, compiled
// for that instruction set function by function so the rest of the library runs anywhere.
#include "SadRows.h"

#include <algorithm>
#include <cstring>

#include "Intrinsics.h"

namespace tremova {

namespace {

constexpr int kRegister = 64;  // bytes of one AVX-512 register
constexpr int kPass = 16;      // registers of sums one pass keeps, the windows it adds up together
constexpr int kQuadBlock = 128;  // windows of one block of the four-pixel sums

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


// 64 bytes from p, those at or past `end` read as 0 (nothing past the image is touched).
TREMOVA_SAD512 inline __m512i LoadBefore(const unsigned char* p, const unsigned char* end)
{
    const std::ptrdiff_t left = end - p;
    if (left >= kRegister) {
        return _mm512_loadu_si512(p);
    }
    return left <= 0 ? _mm512_setzero_si512() : _mm512_maskz_loadu_epi8((std::uint64_t{1} << left) - 1, p);
}

// Windows x0 .. x0 + 127 of a template whose rows are whole groups of four pixels. One double-block
// instruction sets the sums of four template pixels against four neighbouring image bytes side by side
// for 32 windows: in each 128-bit lane, words 0 .. 7 are the windows at bytes 0 .. 7 of the lane (the
// immediate picks the image's dwords 0, 1, 1, 2 to slide over). The image at offset 8 gives windows
// 8 .. 15 of each lane. The 16-bit sums move to 32-bit ones before 64 groups can overflow them.
TREMOVA_SAD512 void QuadBlock(const unsigned char* row, std::ptrdiff_t stride, const std::uint32_t* quads,
                              int quadsPerRow, int h, const unsigned char* end, std::uint32_t* out)
{
    constexpr int kSlide = 0x94;  // dwords 0, 1, 1, 2 of each lane
    constexpr int kFlushEvery = 64;
    const __m512i zero = _mm512_setzero_si512();
    __m512i a0 = zero, b0 = zero, a1 = zero, b1 = zero;
    __m512i wa0l = zero, wa0h = zero, wb0l = zero, wb0h = zero, wa1l = zero, wa1h = zero, wb1l = zero, wb1h = zero;
#define TREMOVA_WIDEN(wide, narrow, half) \
    wide = _mm512_add_epi32(wide, _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(narrow, half)));
#define TREMOVA_FLUSH()                                                                                        \
    TREMOVA_WIDEN(wa0l, a0, 0) TREMOVA_WIDEN(wa0h, a0, 1) TREMOVA_WIDEN(wb0l, b0, 0) TREMOVA_WIDEN(wb0h, b0, 1) \
    TREMOVA_WIDEN(wa1l, a1, 0) TREMOVA_WIDEN(wa1h, a1, 1) TREMOVA_WIDEN(wb1l, b1, 0) TREMOVA_WIDEN(wb1h, b1, 1) \
    a0 = b0 = a1 = b1 = zero;
    int pending = 0;
#define TREMOVA_QUADS(LOAD)                                                                                    \
    for (int k = 0; k < n; ++k) {                                                                              \
        const __m512i t = _mm512_set1_epi32(static_cast<int>(tq[k]));                                          \
        const unsigned char* p = pq + 4 * k;                                                                   \
        a0 = _mm512_add_epi16(a0, _mm512_dbsad_epu8(t, LOAD(p), kSlide));                                      \
        b0 = _mm512_add_epi16(b0, _mm512_dbsad_epu8(t, LOAD(p + 8), kSlide));                                  \
        a1 = _mm512_add_epi16(a1, _mm512_dbsad_epu8(t, LOAD(p + 64), kSlide));                                 \
        b1 = _mm512_add_epi16(b1, _mm512_dbsad_epu8(t, LOAD(p + 72), kSlide));                                 \
    }
#define TREMOVA_PLAIN(p) _mm512_loadu_si512(p)
#define TREMOVA_BEFORE_END(p) LoadBefore(p, end)
    for (int r = 0; r < h; ++r, row += stride) {
        // Only the image's last rows need loads that stop at its end.
        const bool nearEnd = end - row < 4 * quadsPerRow + 72 + kRegister;
        for (int q = 0; q < quadsPerRow;) {
            const int n = std::min(quadsPerRow - q, kFlushEvery - pending);
            const std::uint32_t* tq = quads + static_cast<std::ptrdiff_t>(r) * quadsPerRow + q;
            const unsigned char* pq = row + 4 * q;
            if (nearEnd) {
                TREMOVA_QUADS(TREMOVA_BEFORE_END)
            } else {
                TREMOVA_QUADS(TREMOVA_PLAIN)
            }
            q += n;
            pending += n;
            if (pending == kFlushEvery) {
                TREMOVA_FLUSH()
                pending = 0;
            }
        }
    }
#undef TREMOVA_BEFORE_END
#undef TREMOVA_PLAIN
#undef TREMOVA_QUADS
    TREMOVA_FLUSH()
#undef TREMOVA_FLUSH
#undef TREMOVA_WIDEN
    // Dword d of a low half is window (d < 8 ? d : 8 + d) of its 64, of a high half 32 more; b: 8 more.
    alignas(64) std::uint32_t sums[8][16];
    _mm512_store_si512(sums[0], wa0l);
    _mm512_store_si512(sums[1], wa0h);
    _mm512_store_si512(sums[2], wb0l);
    _mm512_store_si512(sums[3], wb0h);
    _mm512_store_si512(sums[4], wa1l);
    _mm512_store_si512(sums[5], wa1h);
    _mm512_store_si512(sums[6], wb1l);
    _mm512_store_si512(sums[7], wb1h);
    for (int v = 0; v < 8; ++v) {
        const int base = 64 * (v / 4) + 8 * ((v / 2) % 2) + 32 * (v % 2);
        for (int d = 0; d < 16; ++d) {
            out[base + (d < 8 ? d : 8 + d)] = sums[v][d];
        }
    }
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
    // Rows of whole four-pixel groups take the double-block sums (QuadBlock), four template bytes a dword.
    for (int r = 0; m_w % 4 == 0 && r < m_h; ++r) {
        const unsigned char* trow = templ.imageData + static_cast<std::ptrdiff_t>(r) * templ.widthStep;
        for (int c = 0; c < m_w; c += 4) {
            m_quadTempl.push_back(static_cast<std::uint32_t>(trow[c]) | static_cast<std::uint32_t>(trow[c + 1]) << 8 |
                                  static_cast<std::uint32_t>(trow[c + 2]) << 16 |
                                  static_cast<std::uint32_t>(trow[c + 3]) << 24);
        }
    }
    m_imageEnd = image.imageData + static_cast<std::ptrdiff_t>(image.height - 1) * image.widthStep + image.width;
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
#if defined(__x86_64__) || defined(__i386__)
    if (!m_quadTempl.empty() && n >= kQuadBlock) {
        const unsigned char* rowStart = m_image + static_cast<std::ptrdiff_t>(y) * m_stride;
        // The last block moves left to end with the stretch: the windows it scores again get the same sums.
        for (int x0 = x; x0 < x + n; x0 += kQuadBlock) {
            const int start = std::min(x0, x + n - kQuadBlock);
            QuadBlock(rowStart + start, m_stride, m_quadTempl.data(), m_w / 4, m_h, m_imageEnd, out + (start - x));
        }
        return;
    }
#endif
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

