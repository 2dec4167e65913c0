// The single-precision walk of pixel products by binades: pieces of 64 terms summed at once, the rounding of each
// addition followed through the parity of the sum.
#include "ProductWalk.h"

#include "ScoreTerms.h"

#include <cstring>

#include "Intrinsics.h"

namespace tremova {

namespace {

constexpr int kPiece = 64;

// The plain walk of one piece from sum.
float WalkPiece(float sum, const std::uint8_t* templ, const unsigned char* window, int n)
{
    for (int k = 0; k < n; ++k) {
        sum += static_cast<float>(static_cast<std::uint32_t>(templ[k]) * window[k]);
    }
    return sum;
}

#if defined(__x86_64__) || defined(__i386__)

// Terms 16 q .. 16 q + 15 of a piece's bytes, as 32-bit products.
__attribute__((target("avx512f,avx512bw"))) inline __m512i Products(__m512i templ, __m512i window, int q)
{
    __m128i t;
    __m128i i;
    switch (q) {
    case 0: t = _mm512_extracti32x4_epi32(templ, 0); i = _mm512_extracti32x4_epi32(window, 0); break;
    case 1: t = _mm512_extracti32x4_epi32(templ, 1); i = _mm512_extracti32x4_epi32(window, 1); break;
    case 2: t = _mm512_extracti32x4_epi32(templ, 2); i = _mm512_extracti32x4_epi32(window, 2); break;
    default: t = _mm512_extracti32x4_epi32(templ, 3); i = _mm512_extracti32x4_epi32(window, 3); break;
    }
    return _mm512_mullo_epi32(_mm512_cvtepu8_epi32(t), _mm512_cvtepu8_epi32(i));
}

// The exact sum of a piece's terms (each below 2^16, so 64 of them stay below 2^22).
__attribute__((target("avx512f,avx512bw,bmi2,popcnt"))) std::uint32_t PieceSum(const std::uint8_t* templ,
                                                                                const unsigned char* window, int n)
{
    const __mmask64 lanes = n >= 64 ? ~0ull : (1ull << n) - 1;
    const __m512i templBytes = _mm512_maskz_loadu_epi8(lanes, templ);
    const __m512i windowBytes = _mm512_maskz_loadu_epi8(lanes, window);
    __m512i sum = _mm512_setzero_si512();
    for (int q = 0; q < 4; ++q) {
        sum = _mm512_add_epi32(sum, Products(templBytes, windowBytes, q));
    }
    return static_cast<std::uint32_t>(_mm512_reduce_add_epi32(sum));
}

// Bit k: bits 0 .. k of x XORed.
inline std::uint64_t PrefixParity(std::uint64_t x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

// The sum / q after a piece, from m = sum / q before it, for a sum in the binade of step q = 2^shift that
// the piece does not leave (the caller checks the result: below 2^24). With a term a = b q + r: r below
// q / 2 adds b, above it b + 1; r = q / 2 (a tie) adds b and one more where m + b is odd, so that the new m
// is even. So m gains the sum of b and of the round-ups, plus the ties' round-ups, which need m's parity
// before each tie: 0 after a tie, flipped by each other term whose b + (r > q / 2) is odd.
__attribute__((target("avx512f,avx512bw,bmi2,popcnt"))) std::uint64_t PieceSteps(const std::uint8_t* templ,
                                                                                  const unsigned char* window, int n,
                                                                                  int shift, std::uint64_t m)
{
    const __m512i low = _mm512_set1_epi32(static_cast<int>((1u << shift) - 1));
    const __m512i half = _mm512_set1_epi32(static_cast<int>(1u << (shift - 1)));
    const __m512i one = _mm512_set1_epi32(1);
    const __m128i count = _mm_cvtsi32_si128(shift);
    __m512i quotients = _mm512_setzero_si512();
    std::uint64_t ties = 0;   // bit k: term k is a tie
    std::uint64_t flips = 0;  // bit k: a term other than a tie that changes m's parity
    std::uint64_t odd = 0;    // bit k: b odd
    std::uint64_t ups = 0;
    const __mmask64 lanes = n >= 64 ? ~0ull : (1ull << n) - 1;
    const __m512i templBytes = _mm512_maskz_loadu_epi8(lanes, templ);
    const __m512i windowBytes = _mm512_maskz_loadu_epi8(lanes, window);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const int k = 16 * quarter;
        const __m512i a = Products(templBytes, windowBytes, quarter);  // past n: 0, which adds nothing, no tie
        const __m512i r = _mm512_and_si512(a, low);
        const __m512i b = _mm512_srl_epi32(a, count);
        const __mmask16 up = _mm512_cmpgt_epu32_mask(r, half);
        const __mmask16 tie = _mm512_cmpeq_epu32_mask(r, half);
        const __mmask16 bOdd = _mm512_test_epi32_mask(b, one);
        quotients = _mm512_add_epi32(quotients, b);
        ups += static_cast<std::uint64_t>(_mm_popcnt_u32(up));
        ties |= static_cast<std::uint64_t>(tie) << k;
        flips |= static_cast<std::uint64_t>(static_cast<__mmask16>((bOdd ^ up) & ~tie)) << k;
        odd |= static_cast<std::uint64_t>(bOdd) << k;
    }
    // Parity before tie j: the parity bits since the tie before it (or since the piece's start, m's own).
    const std::uint64_t parity = PrefixParity(flips) ^ ((m & 1) ? ~0ull : 0ull);
    const std::uint64_t atTies = _pext_u64(parity, ties);
    const std::uint64_t tieUps = (atTies ^ (atTies << 1) ^ _pext_u64(odd, ties));
    const int tieCount = static_cast<int>(_mm_popcnt_u64(ties));
    const std::uint64_t used = tieCount >= 64 ? ~0ull : (1ull << tieCount) - 1;
    return m + static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm512_reduce_add_epi32(quotients))) + ups +
           static_cast<std::uint64_t>(_mm_popcnt_u64(tieUps & used));
}

// One piece from sum: at once where the sum stays below 2^24 or in its binade, else addition by addition.
__attribute__((target("avx512f,avx512bw,bmi2,popcnt"))) float AddPiece(float sum, const std::uint8_t* templ,
                                                                        const unsigned char* window, int n)
{
    if (sum < static_cast<float>(kExactFloatLimit)) {
        const std::uint64_t exact = static_cast<std::uint64_t>(sum) + PieceSum(templ, window, n);
        return exact < kExactFloatLimit ? static_cast<float>(exact) : WalkPiece(sum, templ, window, n);
    }
    std::uint32_t bits = 0;
    std::memcpy(&bits, &sum, sizeof bits);
    const int shift = static_cast<int>(bits >> 23) - 127 - 23;  // sum in [2^(shift + 23), 2^(shift + 24)): a multiple of 2^shift
    const std::uint64_t m = static_cast<std::uint64_t>(sum) >> shift;
    const std::uint64_t after = PieceSteps(templ, window, n, shift, m);
    // Below 2^24 every addition of the piece stayed in the binade, where the steps hold.
    return after < kExactFloatLimit ? static_cast<float>(after << shift) : WalkPiece(sum, templ, window, n);
}

#endif

}  // namespace

bool ProductWalk::Usable()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool usable = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    }();
    return usable;
#else
    return false;
#endif
}

float ProductWalk::Sum(const std::uint8_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount)
{
    float sum = 0.0f;
    for (int r = 0; r < runCount; ++r) {
        const std::uint8_t* t = templ + runs[r].templateStart;
        const unsigned char* p = window + runs[r].imageOffset;
        for (int k = 0; k < runs[r].length; k += kPiece) {
            const int n = runs[r].length - k < kPiece ? runs[r].length - k : kPiece;
#if defined(__x86_64__) || defined(__i386__)
            sum = AddPiece(sum, t + k, p + k, n);
#else
            sum = WalkPiece(sum, t + k, p + k, n);
#endif
        }
    }
    return sum;
}

}  // namespace tremova
