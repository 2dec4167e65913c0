// Packing the bit planes of two-level images and counting differing bits: one window at a time with the
// scalar population count, or with AVX-512 up to 64 neighbouring windows at once, or a lone window's words
// eight at a time (each compiled for its own instructions, behind the processor check).
#include "PackedXor.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include "Intrinsics.h"
#define TREMOVA_POPCOUNT __attribute__((target("popcnt")))
#else
#define TREMOVA_POPCOUNT
#endif

namespace tremova {

namespace {

constexpr int kVectorWindows = 16;  // windows of one vector: a 32-bit lane each
constexpr int kStretch = 4 * kVectorWindows;  // windows of one pass at most
constexpr int kPiece = 32;          // template pixels of a lane
constexpr std::size_t kSumsPieces = 32;  // pieces the sums' form must skip
// Words past a row's pixels: the last window's pieces read up to three vectors' bytes past its own byte,
// a lone window's chunks up to nine words past its first word of the chunk.
constexpr std::size_t kPadWords = 10;

struct Features {
    bool popcount = false;
    bool vector = false;  // AVX-512 F, BW, VPOPCNTDQ, VBMI and VBMI2
};

Features DetectFeatures()
{
    Features f;
    f.popcount = ProcessorHas(Extension::Popcnt);
    f.vector = f.popcount && DetectedVectorLevel() == VectorLevel::Avx512 && ProcessorHas(Extension::Vpopcntdq) &&
               ProcessorHas(Extension::Vbmi) && ProcessorHas(Extension::Vbmi2);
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

#if defined(__x86_64__) || defined(__i386__)
// PackRow for a row of zeroed words, 64 pixels to an instruction; returns the OR of the row's bytes.
__attribute__((target("avx512f,avx512bw"))) unsigned PackRowWide(const unsigned char* row, int width, int bit,
                                                                  std::uint64_t* words)
{
    const __m512i select = _mm512_set1_epi8(static_cast<char>(1 << bit));
    __m512i bits = _mm512_setzero_si512();
    for (int x = 0; x < width; x += 64) {
        const __mmask64 take = width - x >= 64 ? ~0ull : (1ull << (width - x)) - 1;
        const __m512i bytes = _mm512_maskz_loadu_epi8(take, row + x);
        words[x >> 6] = _mm512_test_epi8_mask(bytes, select);
        bits = _mm512_or_si512(bits, bytes);
    }
    const __m256i half = _mm256_or_si256(_mm512_castsi512_si256(bits), _mm512_extracti64x4_epi64(bits, 1));
    __m128i quarter = _mm_or_si128(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
    quarter = _mm_or_si128(quarter, _mm_srli_si128(quarter, 8));
    quarter = _mm_or_si128(quarter, _mm_srli_si128(quarter, 4));
    quarter = _mm_or_si128(quarter, _mm_srli_si128(quarter, 2));
    quarter = _mm_or_si128(quarter, _mm_srli_si128(quarter, 1));
    return static_cast<unsigned>(_mm_cvtsi128_si32(quarter)) & 0xFFu;
}
#endif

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
      m_rowWords(static_cast<std::size_t>((image.width + 63) / 64) + kPadWords),
      m_cellsPerRow(image.width - templ.width + 1), m_image(image)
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
    const std::size_t rowBytes = m_rowWords * sizeof(std::uint64_t);
    for (int r = 0; r < templ.height; ++r) {
        const unsigned char* mrow = mask ? mask->imageData + static_cast<std::ptrdiff_t>(r) * mask->widthStep : nullptr;
        for (int c0 = 0; c0 < templ.width; c0 += kPiece) {
            std::uint32_t taking = 0;
            for (int c = c0; c < std::min(templ.width, c0 + kPiece); ++c) {
                if (!mrow || mrow[c]) {
                    taking |= std::uint32_t{1} << (c - c0);
                }
            }
            if (taking) {
                m_pieceBytes.push_back(static_cast<std::size_t>(r) * rowBytes + static_cast<std::size_t>(c0 / 8));
                m_pieceMasks.push_back(taking);
            }
        }
    }
    // At the vector level the pass that finds the image's bits packs bit 0 on the way, the only plane of
    // images of 0 and 1.
    const std::size_t planeWords = static_cast<std::size_t>(image.height) * m_rowWords;
    bool firstPacked = false;
#if defined(__x86_64__) || defined(__i386__)
    if (m_vector) {
        m_planes.assign(planeWords, 0);
        for (int y = 0; y < image.height; ++y) {
            used |= PackRowWide(image.imageData + static_cast<std::ptrdiff_t>(y) * image.widthStep, image.width, 0,
                                m_planes.data() + static_cast<std::size_t>(y) * m_rowWords);
        }
        firstPacked = (used & 1u) != 0;
    }
#endif
    for (int y = 0; y < image.height && used != 255 && !m_vector; ++y) {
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
    if (firstPacked) {
        m_planes.resize(m_bits.size() * planeWords, 0);
    } else {
        m_planes.assign(m_bits.size() * planeWords, 0);
    }
    std::vector<std::uint64_t> templRow(static_cast<std::size_t>(templWords) + kPadWords);
    for (std::size_t p = 0; p < m_bits.size(); ++p) {
        for (int y = 0; y < image.height && !(p == 0 && firstPacked); ++y) {
            const unsigned char* row = image.imageData + static_cast<std::ptrdiff_t>(y) * image.widthStep;
            std::uint64_t* words = m_planes.data() + p * planeWords + static_cast<std::size_t>(y) * m_rowWords;
#if defined(__x86_64__) || defined(__i386__)
            if (m_vector) {
                PackRowWide(row, image.width, m_bits[p], words);
                continue;
            }
#endif
            PackRow(row, image.width, m_bits[p], words);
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
        // The pieces' bits from the template rows packed as above, each row once: a piece lies inside one word.
        lastRow = -1;
        for (std::size_t k = 0; k < m_pieceBytes.size(); ++k) {
            const std::size_t r = m_pieceBytes[k] / rowBytes;
            const std::size_t c0 = 8 * (m_pieceBytes[k] % rowBytes);
            if (static_cast<int>(r) != lastRow) {
                lastRow = static_cast<int>(r);
                std::fill(templRow.begin(), templRow.end(), 0);
                PackRow(templ.imageData + static_cast<std::ptrdiff_t>(r) * templ.widthStep, templ.width, m_bits[p],
                        templRow.data());
            }
            m_templPieces.push_back(static_cast<std::uint32_t>(templRow[c0 / 64] >> (c0 % 64)));
        }
    }
    MakeChunks();
    UseSumsWherePiecesAreEven(templ.width, templ.height);
    m_chunksForLone = m_vector && m_chunkBytes.size() < m_pieceBytes.size();
}

void PackedXor::MakeChunks()
{
    const std::size_t words = m_wordRows.size();
    const std::size_t rowBytes = m_rowWords * sizeof(std::uint64_t);
    std::vector<std::size_t> chunkOf(words);
    std::vector<int> laneOf(words);
    int row = -1;
    int first = 0;
    for (std::size_t k = 0; k < words; ++k) {
        if (m_wordRows[k] != row || m_wordIndices[k] >= first + 8) {
            row = m_wordRows[k];
            first = m_wordIndices[k];
            m_chunkBytes.push_back(static_cast<std::size_t>(row) * rowBytes + 8 * static_cast<std::size_t>(first));
            m_chunkMasks.insert(m_chunkMasks.end(), 8, 0);
        }
        chunkOf[k] = m_chunkBytes.size() - 1;
        laneOf[k] = m_wordIndices[k] - first;
        m_narrowChunks = m_narrowChunks && laneOf[k] < 2;
        m_chunkMasks[8 * chunkOf[k] + static_cast<std::size_t>(laneOf[k])] = m_wordMasks[k];
    }
    const std::size_t chunks = m_chunkBytes.size();
    m_chunkTempl.assign(m_bits.size() * chunks * 8, 0);
    for (std::size_t p = 0; p < m_bits.size(); ++p) {
        for (std::size_t k = 0; k < words; ++k) {
            m_chunkTempl[(p * chunks + chunkOf[k]) * 8 + static_cast<std::size_t>(laneOf[k])] = m_templWords[p * words + k];
        }
    }
}

void PackedXor::UseSumsWherePiecesAreEven(int w, int h)
{
    // Only bit 0 is packed for pixels of 0 and 1; every pixel of the template takes part.
    std::int64_t taking = 0;
    for (std::uint32_t mask : m_pieceMasks) {
        taking += __builtin_popcount(mask);
    }
    if (!m_vector || m_bits.size() != 1 || m_bits[0] != 0 || taking != static_cast<std::int64_t>(w) * h) {
        return;
    }
    std::size_t zeros = 0;
    std::size_t ones = 0;
    std::uint32_t templOnes = 0;
    for (std::size_t k = 0; k < m_pieceMasks.size(); ++k) {
        zeros += m_templPieces[k] == 0;
        ones += m_templPieces[k] == m_pieceMasks[k];
        templOnes += static_cast<std::uint32_t>(__builtin_popcount(m_templPieces[k]));
    }
    const std::size_t skipped = std::max(zeros, ones);
    // The window sums cost a few passes over an image row per row of windows, about what a window's passes
    // over 32 pieces do where half the cells are scored (photo 640 x 480, a 32 x 32 template skipping 27:
    // no gain); and a third of the pieces, so that the passes left are short enough to make up for it.
    if (skipped < kSumsPieces || 3 * skipped < m_pieceMasks.size()) {
        return;
    }
    const bool complements = ones > zeros;
    const auto area = static_cast<std::uint32_t>(taking);
    m_sumsSign = complements ? -1 : 1;
    m_sumsBase = complements ? 2 * area - templOnes : templOnes;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < m_pieceMasks.size(); ++k) {
        const std::uint32_t bits = complements ? ~m_templPieces[k] & m_pieceMasks[k] : m_templPieces[k];
        if (bits != 0) {
            m_pieceBytes[kept] = m_pieceBytes[k];
            m_pieceMasks[kept] = m_pieceMasks[k];
            m_templPieces[kept] = bits;
            ++kept;
        }
    }
    m_pieceBytes.resize(kept);
    m_pieceMasks.resize(kept);
    m_templPieces.resize(kept);
    m_windowSums = std::make_unique<BoxSums>(m_image, w, h, false);
}

void PackedXor::Count(const CellPosition* positions, int n, std::uint32_t* out) const
{
    if (m_vector) {
        CountWide(positions, n, out);
        return;
    }
    for (int i = 0; i < n; ++i) {
        out[i] = CountOne(positions[i].x, positions[i].y);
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
    const unsigned char* planeRows;  // plane 0, the window row, the byte of the first window's first pixel
    const std::uint32_t* sums;        // the sums' form: the first window's sum, and the windows' sums after it
    int windows;                      // sums from the first window on
    int sumsSign;
    std::uint32_t sumsBase;
    std::size_t planeBytes;
    int firstBit;                     // of the first window within its byte
    const int* bits;
    int planes;
    const std::size_t* pieceBytes;    // per piece: its bytes from planeRows, its pixels taking part
    const std::uint32_t* masks;
    int pieces;
    const std::uint32_t* templ;       // plane, piece
};

inline std::uint64_t LoadWord(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Positions from i on that one pass takes: on row y, x rising, below x0 + kStretch; at least one. Read as
// words x + 2^32 y (x and y are not negative), those are the words rising from the first and below
// x0 + kStretch + 2^32 y.
__attribute__((target("avx512f,avx512bw"))) int StretchEnd(const CellPosition* positions, int i, int n)
{
    static_assert(sizeof(CellPosition) == 8 && offsetof(CellPosition, y) == 4, "x and y in one word, y above");
    const __m512i end = _mm512_set1_epi64(static_cast<long long>(
        (static_cast<std::uint64_t>(positions[i].y) << 32) | static_cast<std::uint32_t>(positions[i].x + kStretch)));
    int j = i + 1;
    while (j < n) {
        const int left = std::min(8, n - j);
        const auto take = static_cast<__mmask8>((1u << left) - 1u);
        const __m512i here = _mm512_maskz_loadu_epi64(take, positions + j);
        const __m512i before = _mm512_maskz_loadu_epi64(take, positions + j - 1);
        const __mmask8 fits = _mm512_mask_cmplt_epu64_mask(_mm512_cmpgt_epu64_mask(here, before), here, end);
        const unsigned fails = ~static_cast<unsigned>(fits) & take;
        if (fails != 0) {
            return j + __builtin_ctz(fails);
        }
        j += left;
    }
    return j;
}

// Lane i of vector v counts the window 16 v + i pixels past the first: the 32 pixels of a piece from bit
// firstBit + i of the word at byte 2 v of the piece's bytes, which one byte shuffle picks for all 16 lanes
// at once (bit 53 at most, inside the word). out[k] takes the lane of positions[k], k < n. kLogic: the bit
// function of window, template and mask counted, (w ^ t) & m, or in the sums' form w & t & m or ~w & t & m.
constexpr int kXorLogic = 0x28;
constexpr int kAndLogic = 0x80;
constexpr int kComplementLogic = 0x08;

// Byte j of the multishift control: byte j % 4 of dword j / 4 in lane order (lanes 2q and 2q + 1 share word
// lane q), from the stretch's first bit on.
struct StretchOffsets {
    alignas(64) std::uint8_t bytes[64];
};
constexpr StretchOffsets MakeStretchOffsets()
{
    StretchOffsets offsets{};
    for (int j = 0; j < 64; ++j) {
        offsets.bytes[j] = static_cast<std::uint8_t>(j / 4 + 8 * (j % 4));
    }
    return offsets;
}
constexpr StretchOffsets kStretchOffsets = MakeStretchOffsets();

template <int kVectors, int kLogic>
__attribute__((target("avx512f,avx512bw,avx512vpopcntdq,avx512vbmi"))) void
VectorStretch(const StretchInput& in, const CellPosition* positions, int n, std::uint32_t* out)
{
    const __m512i select = _mm512_add_epi8(_mm512_load_si512(kStretchOffsets.bytes),
                                           _mm512_set1_epi8(static_cast<char>(in.firstBit)));
    __m512i total[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        total[v] = _mm512_setzero_si512();
    }
    const std::uint32_t* templ = in.templ;
    for (int p = 0; p < in.planes; ++p) {
        __m512i count[kVectors];
        for (int v = 0; v < kVectors; ++v) {
            count[v] = _mm512_setzero_si512();
        }
        const unsigned char* plane = in.planeRows + static_cast<std::size_t>(p) * in.planeBytes;
        for (int k = 0; k < in.pieces; ++k) {
            const unsigned char* source = plane + in.pieceBytes[k];
            const __m512i t = _mm512_set1_epi32(static_cast<int>(templ[k]));
            const __m512i m = _mm512_set1_epi32(static_cast<int>(in.masks[k]));
            for (int v = 0; v < kVectors; ++v) {
                const __m512i word = _mm512_set1_epi64(static_cast<long long>(LoadWord(source + 2 * v)));
                const __m512i window = _mm512_multishift_epi64_epi8(select, word);
                const __m512i counted = _mm512_ternarylogic_epi32(window, t, m, kLogic);
                count[v] = _mm512_add_epi32(count[v], _mm512_popcnt_epi32(counted));
            }
        }
        templ += in.pieces;
        for (int v = 0; v < kVectors; ++v) {
            total[v] = _mm512_add_epi32(total[v], _mm512_slli_epi32(count[v], static_cast<unsigned>(in.bits[p])));
        }
    }
    if (kLogic != kXorLogic) {
        const __m512i base = _mm512_set1_epi32(static_cast<int>(in.sumsBase));
        for (int v = 0; v < kVectors; ++v) {
            const int left = std::min(kVectorWindows, in.windows - kVectorWindows * v);
            const auto take = static_cast<__mmask16>(left >= kVectorWindows ? 0xffffu : left > 0 ? (1u << left) - 1u : 0u);
            const __m512i sums = _mm512_maskz_loadu_epi32(take, in.sums + kVectorWindows * v);
            const __m512i whole = in.sumsSign > 0 ? _mm512_add_epi32(base, sums) : _mm512_sub_epi32(base, sums);
            total[v] = _mm512_sub_epi32(whole, _mm512_slli_epi32(total[v], 1));
        }
    }
    // Each position's lane, sixteen positions at a time: their x from the even dwords, less the first.
    const __m512i evens = _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i first = _mm512_set1_epi32(positions[0].x);
    const __m512i upper = _mm512_set1_epi32(32);
    for (int k = 0; k < n; k += 16) {
        const int left = std::min(16, n - k);
        const auto take = static_cast<__mmask16>(left >= 16 ? 0xffffu : (1u << left) - 1u);
        const __m512i lo = _mm512_maskz_loadu_epi64(static_cast<__mmask8>(take), positions + k);
        const __m512i hi = _mm512_maskz_loadu_epi64(static_cast<__mmask8>(take >> 8), positions + k + 8);
        const __m512i lane = _mm512_sub_epi32(_mm512_permutex2var_epi32(lo, evens, hi), first);
        __m512i value = _mm512_permutex2var_epi32(total[0], lane, total[kVectors > 1 ? 1 : 0]);
        if (kVectors > 2) {
            const __m512i far = _mm512_permutex2var_epi32(total[2], lane, total[kVectors - 1]);
            value = _mm512_mask_blend_epi32(_mm512_test_epi32_mask(lane, upper), value, far);
        }
        _mm512_mask_storeu_epi32(out + k, take, value);
    }
}

// A lone window: lane q of a chunk holds its word q, the 64 pixels from firstBit of the chunk's word q on,
// which one double shift joins from the words at bytes 8 q and 8 q + 8. Whole loads: lanes past the chunk's
// words have no mask. kNarrow: chunks of at most two words, through 16-byte loads (a 64-byte one mostly
// spans two cache lines).
template <bool kNarrow>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vpopcntdq,avx512vbmi2"))) std::uint32_t
LoneWindow(const unsigned char* planeRows, std::size_t planeBytes, int firstBit, const int* bits, int planes,
           const std::size_t* chunkBytes, const std::uint64_t* masks, const std::uint64_t* templ, int chunks)
{
    std::uint32_t total = 0;
    for (int p = 0; p < planes; ++p) {
        const unsigned char* plane = planeRows + static_cast<std::size_t>(p) * planeBytes;
        std::uint64_t count = 0;
        if (kNarrow) {
            const __m128i shift = _mm_set1_epi64x(firstBit);
            __m128i lanes = _mm_setzero_si128();
            for (int c = 0; c < chunks; ++c) {
                const unsigned char* source = plane + chunkBytes[c];
                const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
                const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 8));
                const __m128i window = _mm_shrdv_epi64(lo, hi, shift);
                const __m128i differing = _mm_ternarylogic_epi64(
                    window, _mm_loadu_si128(reinterpret_cast<const __m128i*>(templ + 8 * c)),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + 8 * c)), kXorLogic);
                lanes = _mm_add_epi64(lanes, _mm_popcnt_epi64(differing));
            }
            count = static_cast<std::uint64_t>(_mm_cvtsi128_si64(lanes)) +
                    static_cast<std::uint64_t>(_mm_extract_epi64(lanes, 1));
        } else {
            const __m512i shift = _mm512_set1_epi64(firstBit);
            __m512i lanes = _mm512_setzero_si512();
            for (int c = 0; c < chunks; ++c) {
                const unsigned char* source = plane + chunkBytes[c];
                const __m512i window = _mm512_shrdv_epi64(_mm512_loadu_si512(source), _mm512_loadu_si512(source + 8), shift);
                const __m512i differing = _mm512_ternarylogic_epi64(window, _mm512_loadu_si512(templ + 8 * c),
                                                                    _mm512_loadu_si512(masks + 8 * c), kXorLogic);
                lanes = _mm512_add_epi64(lanes, _mm512_popcnt_epi64(differing));
            }
            count = static_cast<std::uint64_t>(_mm512_reduce_add_epi64(lanes));
        }
        templ += 8 * static_cast<std::size_t>(chunks);
        total += static_cast<std::uint32_t>(count) << bits[p];
    }
    return total;
}

template <int kLogic>
void StretchOf(int vectors, const StretchInput& in, const CellPosition* positions, int n, std::uint32_t* out)
{
    switch (vectors) {
    case 1: VectorStretch<1, kLogic>(in, positions, n, out); break;
    case 2: VectorStretch<2, kLogic>(in, positions, n, out); break;
    case 3: VectorStretch<3, kLogic>(in, positions, n, out); break;
    default: VectorStretch<4, kLogic>(in, positions, n, out); break;
    }
}

}  // namespace

// Stretches of neighbouring positions take a vector pass of as many vectors as they span, lone ones too:
// a pass of one vector costs about what the scalar count of a 32-pixel-wide window does, and less for wider
// ones.
void PackedXor::CountWide(const CellPosition* positions, int n, std::uint32_t* out) const
{
    const std::size_t planeBytes = static_cast<std::size_t>(m_height) * m_rowWords * sizeof(std::uint64_t);
    const std::uint32_t* sums = nullptr;
    int sumsRow = -1;
    for (int i = 0; i < n;) {
        int j = StretchEnd(positions, i, n);
        const int x0 = positions[i].x;
        const int y = positions[i].y;
        if (j - i < (positions[j - 1].x - x0) / kVectorWindows + 1) {
            // Fewer windows than vectors, as on a coarse grid: those of the first vector alone.
            while (positions[j - 1].x >= x0 + kVectorWindows) {
                --j;
            }
        }
        if (m_sumsSign != 0 && y != sumsRow) {
            const std::uint32_t* squares = nullptr;
            m_windowSums->Row(y, &sums, &squares);
            sumsRow = y;
        }
        const StretchInput in{reinterpret_cast<const unsigned char*>(PlaneRow(0, y)) + (x0 >> 3),
                              sums ? sums + x0 : nullptr, m_cellsPerRow - x0, m_sumsSign, m_sumsBase,
                              planeBytes, x0 & 7, m_bits.data(), static_cast<int>(m_bits.size()),
                              m_pieceBytes.data(), m_pieceMasks.data(), static_cast<int>(m_pieceBytes.size()),
                              m_templPieces.data()};
        const int vectors = (positions[j - 1].x - x0) / kVectorWindows + 1;
        if (j - i == 1 && m_chunksForLone) {
            out[i] = CountLone(x0, y);
        } else if (m_sumsSign > 0) {
            StretchOf<kAndLogic>(vectors, in, positions + i, j - i, out + i);
        } else if (m_sumsSign < 0) {
            StretchOf<kComplementLogic>(vectors, in, positions + i, j - i, out + i);
        } else {
            StretchOf<kXorLogic>(vectors, in, positions + i, j - i, out + i);
        }
        i = j;
    }
}

std::uint32_t PackedXor::CountLone(int x, int y) const
{
    const unsigned char* rows = reinterpret_cast<const unsigned char*>(PlaneRow(0, y)) + (x >> 3);
    const std::size_t planeBytes = static_cast<std::size_t>(m_height) * m_rowWords * sizeof(std::uint64_t);
    const int chunks = static_cast<int>(m_chunkBytes.size());
    if (m_narrowChunks) {
        return LoneWindow<true>(rows, planeBytes, x & 7, m_bits.data(), static_cast<int>(m_bits.size()),
                                m_chunkBytes.data(), m_chunkMasks.data(), m_chunkTempl.data(), chunks);
    }
    return LoneWindow<false>(rows, planeBytes, x & 7, m_bits.data(), static_cast<int>(m_bits.size()),
                             m_chunkBytes.data(), m_chunkMasks.data(), m_chunkTempl.data(), chunks);
}

#else

std::uint32_t PackedXor::CountLone(int x, int y) const { return CountOne(x, y); }

void PackedXor::CountWide(const CellPosition* positions, int n, std::uint32_t* out) const
{
    for (int i = 0; i < n; ++i) {
        out[i] = CountOne(positions[i].x, positions[i].y);
    }
}

#endif

}  // namespace tremova
