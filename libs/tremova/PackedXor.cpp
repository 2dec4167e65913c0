// Packing the bit planes of two-level images and counting differing bits: one window at a time with the
// scalar population count, or 32 neighbouring windows at once with AVX-512 (each compiled for its own
// instructions, behind the processor check).
#include "PackedXor.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include "Intrinsics.h"
#define TREMOVA_POPCOUNT __attribute__((target("popcnt")))
#else
#define TREMOVA_POPCOUNT
#endif

namespace tremova {

namespace {

constexpr int kStretch = 32;      // windows one vector pass counts: four vectors of eight
constexpr int kMinStretch = 4;    // fewer windows are counted one by one
constexpr std::size_t kPadWords = 8;  // a vector load of eight words from any word of a row stays inside

struct Features {
    bool popcount = false;
    bool vector = false;  // AVX-512 F, BW, VPOPCNTDQ and VBMI2
};

Features DetectFeatures()
{
    Features f;
    f.popcount = ProcessorHas(Extension::Popcnt);
    f.vector = f.popcount && DetectedVectorLevel() == VectorLevel::Avx512 && ProcessorHas(Extension::Vpopcntdq) &&
               ProcessorHas(Extension::Vbmi2);
    return f;
}

const Features& CpuFeatures()
{
    static const Features features = DetectFeatures();
    return features;
}

// Bit b of each of the row's bytes, pixel x at bit x mod 64 of word x / 64; words past the row stay 0.
void PackRow(const unsigned char* row, int width, int bit, std::uint64_t* words)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        // Shifted so that bit b of every byte lands on the byte's top bit, which movemask gathers.
        const auto bits = static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_slli_epi16(bytes, 7 - bit)) & 0xFFFF);
        words[x >> 6] |= bits << (x & 63);
    }
#endif
    for (; x < width; ++x) {
        words[x >> 6] |= static_cast<std::uint64_t>((row[x] >> bit) & 1u) << (x & 63);
    }
}

// The 64 pixels from bit s of word 0 on; the second word's part is shifted in two steps so s = 0 needs
// no case of its own.
TREMOVA_POPCOUNT inline std::uint32_t DifferingBits(const std::uint64_t* row, int pixel, std::uint64_t templ,
                                                    std::uint64_t mask)
{
    const int q = pixel >> 6;
    const int s = pixel & 63;
    const std::uint64_t window = (row[q] >> s) | ((row[q + 1] << 1) << (63 - s));
    return static_cast<std::uint32_t>(__builtin_popcountll((window ^ templ) & mask));
}

}  // namespace

bool PackedXor::Usable(VectorLevel level)
{
    return level != VectorLevel::Portable && CpuFeatures().popcount;
}

PackedXor::PackedXor(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, VectorLevel level)
    : m_vector(level == VectorLevel::Avx512 && CpuFeatures().vector), m_height(image.height),
      m_rowWords(static_cast<std::size_t>((image.width + 63) / 64) + kPadWords)
{
    const int templWords = (templ.width + 63) / 64;
    unsigned used = 0;
    for (int r = 0; r < templ.height; ++r) {
        const unsigned char* trow = templ.imageData + static_cast<std::ptrdiff_t>(r) * templ.widthStep;
        const unsigned char* mrow = mask ? mask->imageData + static_cast<std::ptrdiff_t>(r) * mask->widthStep : nullptr;
        for (int j = 0; j < templWords; ++j) {
            std::uint64_t taking = 0;
            for (int c = 64 * j; c < std::min(templ.width, 64 * (j + 1)); ++c) {
                if (!mrow || mrow[c]) {
                    taking |= std::uint64_t{1} << (c & 63);
                    used |= trow[c];
                }
            }
            if (taking) {
                m_wordRows.push_back(r);
                m_wordIndices.push_back(j);
                m_wordMasks.push_back(taking);
            }
        }
    }
    for (int y = 0; y < image.height && used != 255; ++y) {
        const unsigned char* row = image.imageData + static_cast<std::ptrdiff_t>(y) * image.widthStep;
        unsigned char rowBits = 0;  // a whole row at a time, so the compiler vectorises the OR
        for (int x = 0; x < image.width; ++x) {
            rowBits |= row[x];
        }
        used |= rowBits;
    }
    for (int bit = 0; bit < 8; ++bit) {
        if (used & (1u << bit)) {
            m_bits.push_back(bit);
        }
    }
    m_planes.assign(m_bits.size() * static_cast<std::size_t>(image.height) * m_rowWords, 0);
    std::vector<std::uint64_t> templRow(static_cast<std::size_t>(templWords) + kPadWords);
    for (std::size_t p = 0; p < m_bits.size(); ++p) {
        for (int y = 0; y < image.height; ++y) {
            PackRow(image.imageData + static_cast<std::ptrdiff_t>(y) * image.widthStep, image.width, m_bits[p],
                    m_planes.data() + (p * static_cast<std::size_t>(image.height) + static_cast<std::size_t>(y)) * m_rowWords);
        }
        int lastRow = -1;
        for (std::size_t k = 0; k < m_wordRows.size(); ++k) {
            if (m_wordRows[k] != lastRow) {
                lastRow = m_wordRows[k];
                std::fill(templRow.begin(), templRow.end(), 0);
                PackRow(templ.imageData + static_cast<std::ptrdiff_t>(lastRow) * templ.widthStep, templ.width, m_bits[p],
                        templRow.data());
            }
            m_templWords.push_back(templRow[static_cast<std::size_t>(m_wordIndices[k])]);
        }
    }
}

void PackedXor::Count(const CellPosition* positions, int n, std::uint32_t* out) const
{
    std::uint32_t lanes[kStretch];
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (m_vector && j < n && positions[j].y == positions[i].y && positions[j].x > positions[j - 1].x &&
               positions[j].x < positions[i].x + kStretch) {
            ++j;
        }
        if (j - i >= kMinStretch) {
            CountStretch(positions[i].x, positions[i].y, lanes);
            for (int k = i; k < j; ++k) {
                out[k] = lanes[positions[k].x - positions[i].x];
            }
        } else {
            j = i + 1;
            out[i] = CountOne(positions[i].x, positions[i].y);
        }
        i = j;
    }
}

TREMOVA_POPCOUNT std::uint32_t PackedXor::CountOne(int x, int y) const
{
    std::uint32_t total = 0;
    const std::uint64_t* templ = m_templWords.data();
    const std::size_t words = m_wordRows.size();
    for (std::size_t p = 0; p < m_bits.size(); ++p) {
        const std::uint64_t* plane = PlaneRow(static_cast<int>(p), y);
        std::uint32_t count = 0;
        for (std::size_t k = 0; k < words; ++k) {
            count += DifferingBits(plane + static_cast<std::size_t>(m_wordRows[k]) * m_rowWords, x + 64 * m_wordIndices[k],
                                   templ[k], m_wordMasks[k]);
        }
        templ += words;
        total += count << m_bits[p];
    }
    return total;
}

#if defined(__x86_64__) || defined(__i386__)

namespace {

struct StretchInput {
    const std::uint64_t* planeRows;  // plane 0, row 0 of the image, word of the stretch's first pixel
    std::size_t rowWords;
    std::size_t planeWords;
    int firstBit;                     // of the first window within its word
    const int* bits;
    int planes;
    const int* wordRows;              // per template word: its row, its index in the row, its pixels
    const int* wordIndices;
    const std::uint64_t* masks;
    int words;
    const std::uint64_t* templ;       // plane, word
};

// Lane k of vector v counts the window starting kStretch-relative at 8 v + k: its 64 pixels begin at bit
// firstBit + 8 v + k of the eight words loaded, so two permutes pick its two words and a funnel shift
// joins them.
__attribute__((target("avx512f,avx512bw,avx512vpopcntdq,avx512vbmi2"))) void
VectorStretch(const StretchInput& in, std::uint32_t* lanes)
{
    constexpr int kVectors = kStretch / 8;
    __m512i lo[kVectors], hi[kVectors], shift[kVectors], total[kVectors];
    const __m512i k8 = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
    for (int v = 0; v < kVectors; ++v) {
        const __m512i offset = _mm512_add_epi64(k8, _mm512_set1_epi64(in.firstBit + 8 * v));
        lo[v] = _mm512_srli_epi64(offset, 6);
        hi[v] = _mm512_add_epi64(lo[v], _mm512_set1_epi64(1));
        shift[v] = _mm512_and_si512(offset, _mm512_set1_epi64(63));
        total[v] = _mm512_setzero_si512();
    }
    const std::uint64_t* templ = in.templ;
    for (int p = 0; p < in.planes; ++p) {
        __m512i count[kVectors];
        for (int v = 0; v < kVectors; ++v) {
            count[v] = _mm512_setzero_si512();
        }
        const std::uint64_t* plane = in.planeRows + static_cast<std::size_t>(p) * in.planeWords;
        for (int k = 0; k < in.words; ++k) {
            const std::uint64_t* source = plane + static_cast<std::size_t>(in.wordRows[k]) * in.rowWords + in.wordIndices[k];
            const __m512i data = _mm512_loadu_si512(source);
            const __m512i t = _mm512_set1_epi64(static_cast<long long>(templ[k]));
            const __m512i m = _mm512_set1_epi64(static_cast<long long>(in.masks[k]));
            for (int v = 0; v < kVectors; ++v) {
                const __m512i window = _mm512_shrdv_epi64(_mm512_permutexvar_epi64(lo[v], data),
                                                          _mm512_permutexvar_epi64(hi[v], data), shift[v]);
                const __m512i differing = _mm512_ternarylogic_epi64(t, window, m, 0x28);  // (t ^ window) & m
                count[v] = _mm512_add_epi64(count[v], _mm512_popcnt_epi64(differing));
            }
        }
        templ += in.words;
        for (int v = 0; v < kVectors; ++v) {
            total[v] = _mm512_add_epi64(total[v], _mm512_slli_epi64(count[v], static_cast<unsigned>(in.bits[p])));
        }
    }
    for (int v = 0; v < kVectors; ++v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + 8 * v), _mm512_cvtepi64_epi32(total[v]));
    }
}

}  // namespace

void PackedXor::CountStretch(int x0, int y, std::uint32_t* lanes) const
{
    const StretchInput in{PlaneRow(0, y) + (x0 >> 6), m_rowWords, static_cast<std::size_t>(m_height) * m_rowWords,
                          x0 & 63, m_bits.data(), static_cast<int>(m_bits.size()), m_wordRows.data(),
                          m_wordIndices.data(), m_wordMasks.data(), static_cast<int>(m_wordRows.size()),
                          m_templWords.data()};
    VectorStretch(in, lanes);
}

#else

void PackedXor::CountStretch(int x0, int y, std::uint32_t* lanes) const
{
    for (int k = 0; k < kStretch; ++k) {
        lanes[k] = CountOne(x0 + k, y);
    }
}

#endif

}  // namespace tremova
