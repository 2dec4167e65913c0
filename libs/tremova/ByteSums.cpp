// Byte-row sums through the processor's sum-of-absolute-differences instruction, 16, 32 or 64 bytes
// at a time; the wide forms are compiled for their instruction sets function by function.
#include "ByteSums.h"

#include <cstdlib>

#include "Intrinsics.h"

namespace tremova {

namespace {

// Adds each byte pair's term from index k up to n onto the running sum and returns it, so the
// vector forms can finish a run's leftover bytes and carry the total onward. The bytes are widened
// to int before subtracting, so the absolute difference is taken without unsigned wrap-around.
template <bool kXor>
std::uint32_t Tail(const std::uint8_t* a, const std::uint8_t* b, int k, int n, std::uint32_t sum)
{
    for (; k < n; ++k) {
        sum += kXor ? static_cast<std::uint32_t>(a[k] ^ b[k])
                    : static_cast<std::uint32_t>(std::abs(static_cast<int>(a[k]) - static_cast<int>(b[k])));
    }
    return sum;
}

// Scalar form, also the tails of the vector forms.
template <ExactTerms kTerms, bool kSquares>
void ExactTail(const std::int16_t* t, const std::uint8_t* p, int k, int n, std::uint32_t* first, std::uint32_t* second)
{
    // Runs from k to n, adding onto the totals the caller already holds. With k == n nothing is
    // added, which is what happens when a vector loop used up the whole run.
    for (; k < n; ++k) {
        // The template is signed 16-bit and the pixel is a byte, so d can be negative. The
        // products are computed in int and cast to 32 bits, so negative terms wrap modulo 2^32,
        // matching the vector lanes.
        const int d = t[k] - p[k];
        *first += static_cast<std::uint32_t>(kTerms == ExactTerms::SquaredDifferences ? d * d : t[k] * p[k]);
        if (kSquares) {
            *second += static_cast<std::uint32_t>(p[k] * p[k]);
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)

// The absolute differences of 16, 32 or 64 bytes summed into 64-bit lanes by one instruction; XOR bits
// as the absolute differences of the XOR against zero. Lanes are kept over all runs and added up once.
template <bool kXor>
std::uint32_t Sse2Sums(const std::uint8_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount)
{
    // The 64-bit lanes of acc collect the vector part of every run, and sum collects the scalar
    // tails. The two are joined only once, after the last run.
    __m128i acc = _mm_setzero_si128();
    std::uint32_t sum = 0;
    for (int r = 0; r < runCount; ++r) {
        const std::uint8_t* a = templ + runs[r].templateStart;
        const std::uint8_t* b = window + runs[r].imageOffset;
        const int n = runs[r].length;
        int k = 0;
        // Whole 16-byte blocks only. For example, a run of 37 bytes takes two blocks (k becomes
        // 32), and Tail adds the last 5 bytes.
        for (; k + 16 <= n; k += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
            // Against zero, the SAD instruction just sums the XOR bytes, which gives the XOR form
            // the same accumulate path as the absolute differences.
            acc = _mm_add_epi64(acc, kXor ? _mm_sad_epu8(_mm_xor_si128(x, y), _mm_setzero_si128()) : _mm_sad_epu8(x, y));
        }
        sum = Tail<kXor>(a, b, k, n, sum);
    }
    // Each of the two 64-bit lanes holds a partial sum. The low 32 bits of lane 0, and of lane 1
    // shifted down by 8 bytes, are added modulo 2^32; this is exact while the header's bound of
    // pixels x 255 below 2^32 holds.
    return sum + static_cast<std::uint32_t>(_mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_srli_si128(acc, 8)));
}

template <bool kXor>
__attribute__((target("avx2"))) std::uint32_t Avx2Sums(const std::uint8_t* templ, const unsigned char* window,
                                                       const TemplateRun* runs, int runCount)
{
    __m256i acc = _mm256_setzero_si256();
    std::uint32_t sum = 0;
    for (int r = 0; r < runCount; ++r) {
        const std::uint8_t* a = templ + runs[r].templateStart;
        const std::uint8_t* b = window + runs[r].imageOffset;
        const int n = runs[r].length;
        int k = 0;
        // 32-byte blocks first, then at most one 16-byte block, so only fewer than 16 bytes per
        // run are left to the scalar tail.
        for (; k + 32 <= n; k += 32) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
            acc = _mm256_add_epi64(acc, kXor ? _mm256_sad_epu8(_mm256_xor_si256(x, y), _mm256_setzero_si256())
                                             : _mm256_sad_epu8(x, y));
        }
        for (; k + 16 <= n; k += 16) {
            // Widening a 128-bit load to 256 bits leaves the upper half undefined.
            const __m256i x = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k)));
            const __m256i y = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k)));
            const __m256i sad = kXor ? _mm256_sad_epu8(_mm256_xor_si256(x, y), _mm256_setzero_si256()) : _mm256_sad_epu8(x, y);
            // Only the low half of the SAD comes from real bytes, so it is zero-extended before it
            // is added and the undefined upper half never reaches acc.
            acc = _mm256_add_epi64(acc, _mm256_zextsi128_si256(_mm256_castsi256_si128(sad)));
        }
        sum = Tail<kXor>(a, b, k, n, sum);
    }
    // The aligned store needs 32-byte alignment, hence alignas.
    alignas(32) long long parts[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts), acc);
    return sum + static_cast<std::uint32_t>(parts[0] + parts[1] + parts[2] + parts[3]);
}

// Tails through masked loads, which read nothing past the run.
template <bool kXor>
__attribute__((target("avx512f,avx512bw,avx2"))) std::uint32_t Avx512Sums(const std::uint8_t* templ,
                                                                         const unsigned char* window,
                                                                         const TemplateRun* runs, int runCount)
{
    __m512i acc = _mm512_setzero_si512();
    // The 32-byte pieces go into their own 256-bit accumulator, which is added to the 512-bit
    // lanes only at the end.
    __m256i half = _mm256_setzero_si256();  // 32-byte pieces: half the work of a masked 64-byte one
    for (int r = 0; r < runCount; ++r) {
        const std::uint8_t* a = templ + runs[r].templateStart;
        const std::uint8_t* b = window + runs[r].imageOffset;
        const int n = runs[r].length;
        int k = 0;
        for (; n - k >= 64; k += 64) {
            const __m512i x = _mm512_loadu_si512(a + k);
            const __m512i y = _mm512_loadu_si512(b + k);
            acc = _mm512_add_epi64(acc, kXor ? _mm512_sad_epu8(_mm512_xor_si512(x, y), _mm512_setzero_si512())
                                             : _mm512_sad_epu8(x, y));
        }
        // After the 64-byte loop fewer than 64 bytes remain, so at most one 32-byte piece fits.
        // For example, n = 100 gives one 64-byte block, one 32-byte piece (k = 96) and a 4-byte
        // masked tail.
        if (n - k >= 32) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
            half = _mm256_add_epi64(half, kXor ? _mm256_sad_epu8(_mm256_xor_si256(x, y), _mm256_setzero_si256())
                                               : _mm256_sad_epu8(x, y));
            k += 32;
        }
        if (k < n) {
            // Here 1 <= n - k <= 31, so the shift stays in range. Masked-off bytes load as zero in
            // both a and b, so they add 0 to the SAD or the XOR.
            const __mmask64 take = (1ull << (n - k)) - 1ull;
            const __m512i x = _mm512_maskz_loadu_epi8(take, a + k);
            const __m512i y = _mm512_maskz_loadu_epi8(take, b + k);
            acc = _mm512_add_epi64(acc, kXor ? _mm512_sad_epu8(_mm512_xor_si512(x, y), _mm512_setzero_si512())
                                             : _mm512_sad_epu8(x, y));
        }
    }
    alignas(64) long long parts[8];
    _mm512_store_si512(parts, acc);
    alignas(32) long long halfParts[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(halfParts), half);
    // Each 64-bit lane is summed into a wide total, which is cut to 32 bits only on return.
    long long total = 0;
    for (long long part : parts) {
        total += part;
    }
    for (long long part : halfParts) {
        total += part;
    }
    return static_cast<std::uint32_t>(total);
}

// The caller's level picks the form. Each wide form is compiled for its own instruction set, so
// level must not name a set the running processor lacks.
template <bool kXor>
std::uint32_t Sums(const std::uint8_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount,
                   VectorLevel level)
{
    if (level == VectorLevel::Avx512) {
        return Avx512Sums<kXor>(templ, window, runs, runCount);
    }
    if (level == VectorLevel::Avx2) {
        return Avx2Sums<kXor>(templ, window, runs, runCount);
    }
    return Sse2Sums<kXor>(templ, window, runs, runCount);
}

// Pairs of neighbouring 16-bit terms multiply-added into 32-bit lanes, kept over all runs and added up
// once; the sums are exact, so neither the pairing nor the order matters. Lanes wrap modulo 2^32 alike.
template <ExactTerms kTerms, bool kSquares>
void Sse2Exact(const std::int16_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount,
               std::uint32_t* first, std::uint32_t* second)
{
    // The 32-bit lanes a and b collect the multiply-adds of every run. The scalar tails go
    // straight into *first and *second.
    __m128i a = _mm_setzero_si128(), b = _mm_setzero_si128();
    for (int r = 0; r < runCount; ++r) {
        const std::int16_t* t = templ + runs[r].templateStart;
        const std::uint8_t* p = window + runs[r].imageOffset;
        const int n = runs[r].length;
        int k = 0;
        for (; k + 8 <= n; k += 8) {
            // Loads 8 pixels and interleaves them with zero bytes, widening them to eight 16-bit
            // values that line up with the 8 template values.
            const __m128i i =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k)), _mm_setzero_si128());
            const __m128i tk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + k));
            if (kTerms == ExactTerms::SquaredDifferences) {
                const __m128i d = _mm_sub_epi16(tk, i);
                // madd squares each 16-bit difference and adds neighbouring pairs. With pixels and
                // template values in 0..255, a pair is at most 2 x 65025, which fits a 32-bit
                // lane.
                a = _mm_add_epi32(a, _mm_madd_epi16(d, d));
            } else {
                a = _mm_add_epi32(a, _mm_madd_epi16(tk, i));
            }
            if (kSquares) {
                b = _mm_add_epi32(b, _mm_madd_epi16(i, i));
            }
        }
        ExactTail<kTerms, kSquares>(t, p, k, n, first, second);
    }
    // The lanes are added as unsigned 32-bit values, so the total wraps modulo 2^32 just as the
    // scalar tail does.
    alignas(16) std::uint32_t la[4], lb[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(la), a);
    _mm_store_si128(reinterpret_cast<__m128i*>(lb), b);
    *first += la[0] + la[1] + la[2] + la[3];
    *second += lb[0] + lb[1] + lb[2] + lb[3];
}

template <ExactTerms kTerms, bool kSquares>
__attribute__((target("avx2"))) void Avx2Exact(const std::int16_t* templ, const unsigned char* window,
                                               const TemplateRun* runs, int runCount, std::uint32_t* first,
                                               std::uint32_t* second)
{
    __m256i a = _mm256_setzero_si256(), b = _mm256_setzero_si256();
    for (int r = 0; r < runCount; ++r) {
        const std::int16_t* t = templ + runs[r].templateStart;
        const std::uint8_t* p = window + runs[r].imageOffset;
        const int n = runs[r].length;
        int k = 0;
        for (; k + 16 <= n; k += 16) {
            // Widens 16 pixels to 16-bit lanes to match 16 template values.
            const __m256i i = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)));
            const __m256i tk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + k));
            if (kTerms == ExactTerms::SquaredDifferences) {
                const __m256i d = _mm256_sub_epi16(tk, i);
                a = _mm256_add_epi32(a, _mm256_madd_epi16(d, d));
            } else {
                a = _mm256_add_epi32(a, _mm256_madd_epi16(tk, i));
            }
            if (kSquares) {
                b = _mm256_add_epi32(b, _mm256_madd_epi16(i, i));
            }
        }
        ExactTail<kTerms, kSquares>(t, p, k, n, first, second);
    }
    alignas(32) std::uint32_t la[8], lb[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(la), a);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lb), b);
    for (int j = 0; j < 8; ++j) {
        *first += la[j];
        *second += lb[j];
    }
}

// Tails through masked loads, which read nothing past the run.
template <ExactTerms kTerms, bool kSquares>
__attribute__((target("avx512f,avx512bw,avx512vl,avx2"))) void Avx512Exact(const std::int16_t* templ,
                                                                          const unsigned char* window,
                                                                          const TemplateRun* runs, int runCount,
                                                                          std::uint32_t* first, std::uint32_t* second)
{
    __m512i a = _mm512_setzero_si512(), b = _mm512_setzero_si512();
    for (int r = 0; r < runCount; ++r) {
        const std::int16_t* t = templ + runs[r].templateStart;
        const std::uint8_t* p = window + runs[r].imageOffset;
        const int n = runs[r].length;
        // No scalar tail: the last step masks. For example, n = 40 takes one full step with mask
        // 0xFFFFFFFF, then one with (1 << 8) - 1 = 0xFF.
        for (int k = 0; k < n; k += 32) {
            const __mmask32 take = n - k >= 32 ? 0xFFFFFFFFu : ((1u << (n - k)) - 1u);
            // Masked-off pixels and template values both load as zero, so the difference, the
            // product and the square all add nothing there.
            const __m512i i = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(take, p + k));
            const __m512i tk = _mm512_maskz_loadu_epi16(take, t + k);
            if (kTerms == ExactTerms::SquaredDifferences) {
                const __m512i d = _mm512_sub_epi16(tk, i);
                a = _mm512_add_epi32(a, _mm512_madd_epi16(d, d));
            } else {
                a = _mm512_add_epi32(a, _mm512_madd_epi16(tk, i));
            }
            if (kSquares) {
                b = _mm512_add_epi32(b, _mm512_madd_epi16(i, i));
            }
        }
    }
    alignas(64) std::uint32_t la[16], lb[16];
    _mm512_store_si512(la, a);
    _mm512_store_si512(lb, b);
    for (int j = 0; j < 16; ++j) {
        *first += la[j];
        *second += lb[j];
    }
}

template <ExactTerms kTerms, bool kSquares>
void Exact(const std::int16_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount,
           VectorLevel level, std::uint32_t* first, std::uint32_t* second)
{
    if (level == VectorLevel::Avx512) {
        Avx512Exact<kTerms, kSquares>(templ, window, runs, runCount, first, second);
    } else if (level == VectorLevel::Avx2) {
        Avx2Exact<kTerms, kSquares>(templ, window, runs, runCount, first, second);
    } else {
        Sse2Exact<kTerms, kSquares>(templ, window, runs, runCount, first, second);
    }
}

#else

// Without x86 the level is ignored, and every run goes through the scalar Tail from its start.
template <bool kXor>
std::uint32_t Sums(const std::uint8_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount,
                   VectorLevel)
{
    std::uint32_t sum = 0;
    for (int r = 0; r < runCount; ++r) {
        sum = Tail<kXor>(templ + runs[r].templateStart, window + runs[r].imageOffset, 0, runs[r].length, sum);
    }
    return sum;
}

// Scalar fallback: each run is summed whole by ExactTail.
template <ExactTerms kTerms, bool kSquares>
void Exact(const std::int16_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount, VectorLevel,
           std::uint32_t* first, std::uint32_t* second)
{
    for (int r = 0; r < runCount; ++r) {
        ExactTail<kTerms, kSquares>(templ + runs[r].templateStart, window + runs[r].imageOffset, 0, runs[r].length,
                                    first, second);
    }
}

#endif

}  // namespace

// Turns the runtime XOR flag into a template argument, so the choice is made once and not inside
// the byte loops.
std::uint32_t ByteSums(bool xorBits, const std::uint8_t* templ, const unsigned char* window, const TemplateRun* runs,
                       int runCount, VectorLevel level)
{
    return xorBits ? Sums<true>(templ, window, runs, runCount, level) : Sums<false>(templ, window, runs, runCount, level);
}

void ExactTermSums(ExactTerms terms, bool squares, const std::int16_t* templ, const unsigned char* window,
                   const TemplateRun* runs, int runCount, VectorLevel level, std::uint32_t* first,
                   std::uint32_t* second)
{
    // Three instantiations are used: squared differences take no image squares, and products take
    // them only when squares is set.
    if (terms == ExactTerms::SquaredDifferences) {
        Exact<ExactTerms::SquaredDifferences, false>(templ, window, runs, runCount, level, first, second);
    } else if (squares) {
        Exact<ExactTerms::Products, true>(templ, window, runs, runCount, level, first, second);
    } else {
        Exact<ExactTerms::Products, false>(templ, window, runs, runCount, level, first, second);
    }
}

}  // namespace tremova

