// The bfloat16 pair kernels of -4 and the check that the processor rounds their additions one by one.
#include "PairRows.h"

#include "GatheredCross.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include "Intrinsics.h"
#endif

namespace tremova {

namespace {

// An 8-bit value as bfloat16: the high half of its single-precision bits, which hold it exactly.
std::uint32_t Bfloat(unsigned value)
{
    const float f = static_cast<float>(value);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits >> 16;
}

#if defined(__x86_64__) || defined(__i386__)

#define TREMOVA_BF16 __attribute__((target("avx512f,avx512bw,avx512bf16")))

struct PairInput {
    const std::uint32_t* windows[kMaxCrossRowVectors];  // lane 0's pairs
    const TemplateRun* runs;
    int runCount;
    const std::uint32_t* templ;
};

// A run of odd length ends on a pair whose low half belongs to no pixel of it: its template half is 0, and
// the squares take the pair with that half cleared.
template <int kVectors> TREMOVA_BF16 void PairSums(const PairInput& in, float* products, float* squares)
{
    __m512 p[kVectors];
    __m512 q[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        p[v] = _mm512_setzero_ps();
        q[v] = _mm512_setzero_ps();
    }
    const __m512i high = _mm512_set1_epi32(static_cast<int>(0xffff0000u));
    for (int r = 0; r < in.runCount; ++r) {
        const TemplateRun run = in.runs[r];
        const std::uint32_t* t = in.templ + run.templateStart;
        const int whole = run.length / 2;
        for (int k = 0; k < whole; ++k) {
            const __m512bh tk = reinterpret_cast<__m512bh>(_mm512_set1_epi32(static_cast<int>(t[k])));
            for (int v = 0; v < kVectors; ++v) {
                const __m512i pair = _mm512_loadu_si512(in.windows[v] + run.imageOffset + 2 * k);
                p[v] = _mm512_dpbf16_ps(p[v], reinterpret_cast<__m512bh>(pair), tk);
                q[v] = _mm512_dpbf16_ps(q[v], reinterpret_cast<__m512bh>(pair), reinterpret_cast<__m512bh>(pair));
            }
        }
        if (run.length % 2 != 0) {
            const __m512bh tk = reinterpret_cast<__m512bh>(_mm512_set1_epi32(static_cast<int>(t[whole])));
            for (int v = 0; v < kVectors; ++v) {
                const __m512i pair =
                    _mm512_and_si512(_mm512_loadu_si512(in.windows[v] + run.imageOffset + 2 * whole), high);
                p[v] = _mm512_dpbf16_ps(p[v], reinterpret_cast<__m512bh>(pair), tk);
                q[v] = _mm512_dpbf16_ps(q[v], reinterpret_cast<__m512bh>(pair), reinterpret_cast<__m512bh>(pair));
            }
        }
    }
    for (int v = 0; v < kVectors; ++v) {
        _mm512_storeu_ps(products + kAvx512Lanes * v, p[v]);
        _mm512_storeu_ps(squares + kAvx512Lanes * v, q[v]);
    }
}

// Row pairs sixteen pixels a vector: a float of an 8-bit value has its low half clear, so the pair is
// the bits of pixel c's float with those of pixel c + 1's shifted into that half.
TREMOVA_BF16 void PairRow(const unsigned char* p, int width, std::uint32_t* out)
{
    int c = 0;
    for (; c + kAvx512Lanes < width; c += kAvx512Lanes) {
        const __m512i high = _mm512_castps_si512(
            _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + c)))));
        const __m512i low = _mm512_castps_si512(
            _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + c + 1)))));
        _mm512_storeu_si512(out + c, _mm512_or_si512(high, _mm512_srli_epi32(low, 16)));
    }
    for (; c + 1 < width; ++c) {
        out[c] = (Bfloat(p[c]) << 16) | Bfloat(p[c + 1]);
    }
    if (c < width) {
        out[c] = Bfloat(p[c]) << 16;  // the last pixel's low half reads no pixel: no run goes past the row
    }
}

using PairFunction = void (*)(const PairInput&, float*, float*);
const PairFunction kPairTable[kMaxCrossRowVectors] = {PairSums<1>, PairSums<2>, PairSums<3>, PairSums<4>,
                                                      PairSums<5>, PairSums<6>, PairSums<7>, PairSums<8>};

// Sums where one rounding of the whole dot product, or the halves taken low first, give other results
// than the walk: from 2^24 + 2 (a step of 2), adding 1 then 2 ties up to 2^24 + 4, then 2^24 + 6; low
// first, or once, ends on the tie 2^24 + 5, which goes down to 2^24 + 4. Lane k starts from 2^24 + 2 k.
TREMOVA_BF16 bool RoundsInTurn()
{
    alignas(64) float start[kAvx512Lanes];
    alignas(64) float got[kAvx512Lanes];
    for (int k = 0; k < kAvx512Lanes; ++k) {
        start[k] = 16777216.0f + 2.0f * static_cast<float>(k);
    }
    const __m512i pairs = _mm512_set1_epi32(static_cast<int>((Bfloat(1) << 16) | Bfloat(2)));
    const __m512i ones = _mm512_set1_epi32(static_cast<int>((Bfloat(1) << 16) | Bfloat(1)));
    _mm512_store_ps(got, _mm512_dpbf16_ps(_mm512_load_ps(start), reinterpret_cast<__m512bh>(pairs),
                                          reinterpret_cast<__m512bh>(ones)));
    for (int k = 0; k < kAvx512Lanes; ++k) {
        volatile float walk = start[k];
        walk = walk + 1.0f;
        walk = walk + 2.0f;
        if (got[k] != walk) {
            return false;
        }
    }
    return true;
}

#undef TREMOVA_BF16

#endif

}  // namespace

PairRows::PairRows(const unsigned char* image, std::ptrdiff_t stride, int width, int height,
                   const std::vector<TemplateRun>& runs, const std::vector<std::uint8_t>& templ)
    : m_image(image), m_stride(stride), m_width(width), m_height(height),
      m_pairs(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)), m_ready(static_cast<std::size_t>(height), 0)
{
    bool first = true;
    for (const TemplateRun& run : runs) {
        const int row = static_cast<int>(run.imageOffset / stride);
        m_firstRow = first ? row : std::min(m_firstRow, row);
        m_lastRow = first ? row : std::max(m_lastRow, row);
        first = false;
        m_runs.push_back({run.imageOffset, static_cast<int>(m_templPairs.size()), run.length});
        for (int k = 0; k < run.length; k += 2) {
            const std::uint32_t low = k + 1 < run.length ? Bfloat(templ[static_cast<std::size_t>(run.templateStart + k + 1)]) : 0;
            m_templPairs.push_back((Bfloat(templ[static_cast<std::size_t>(run.templateStart + k)]) << 16) | low);
        }
    }
}

bool PairRows::FullRate()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool amd = (__builtin_cpu_init(), __builtin_cpu_is("amd") != 0);
    return amd;
#else
    return false;
#endif
}

bool PairRows::WaitsOnLatency()
{
    return FullRate() && AmdFromFamily1A();
}

bool PairRows::Usable(VectorLevel level)
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool rounds = ProcessorHas(Extension::Bf16) && RoundsInTurn();
    // The dot products round to nearest whatever the rounding mode, the walks as the mode says.
    constexpr unsigned kRoundingBits = 0x6000u;
    return level == VectorLevel::Avx512 && rounds && (_mm_getcsr() & kRoundingBits) == 0;
#else
    (void)level;
    return false;
#endif
}

void PairRows::PrepareRows(int first, int last)
{
    if (first >= m_readyFirst && last <= m_readyLast) {
        return;  // the rows the passes just took, most often
    }
    for (int y = std::max(first, 0); y <= std::min(last, m_height - 1); ++y) {
        if (m_ready[static_cast<std::size_t>(y)]) {
            continue;
        }
        m_ready[static_cast<std::size_t>(y)] = 1;
#if defined(__x86_64__) || defined(__i386__)
        PairRow(m_image + static_cast<std::ptrdiff_t>(y) * m_stride, m_width,
                m_pairs.data() + static_cast<std::ptrdiff_t>(y) * m_stride);
#endif
    }
    m_readyFirst = first;
    m_readyLast = last;
}

void PairRows::Sums(const unsigned char* const* windows, int vectors, float* products, float* squares)
{
#if defined(__x86_64__) || defined(__i386__)
    PairInput in{{}, m_runs.data(), static_cast<int>(m_runs.size()), m_templPairs.data()};
    for (int v = 0; v < vectors; ++v) {
        const std::ptrdiff_t at = windows[v] - m_image;
        const int y = static_cast<int>(at / m_stride);
        PrepareRows(y + m_firstRow, y + m_lastRow);
        in.windows[v] = m_pairs.data() + at;
    }
    kPairTable[vectors - 1](in, products, squares);
#else
    (void)windows;
    (void)vectors;
    (void)products;
    (void)squares;
#endif
}

void PairRows::GatheredSums(const std::int32_t* offsets, int count, float* products, float* squares) const
{
    GatheredCross::PairSums(m_image, offsets, count, m_runs.data(), static_cast<int>(m_runs.size()), m_templPairs.data(),
                            products, squares);
}

}  // namespace tremova
