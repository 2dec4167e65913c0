// Byte-row sums through the processor's sum-of-absolute-differences instruction, 16, 32 or 64 bytes
// at a time; the wide forms are compiled for their instruction sets function by function.
#include "ByteSums.h"

#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"  // GCC 12's undefined registers in the intrinsics
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#endif

namespace tremova {

namespace {

template <bool kXor>
std::uint32_t Tail(const std::uint8_t* a, const std::uint8_t* b, int k, int n, std::uint32_t sum)
{
    for (; k < n; ++k) {
        sum += kXor ? static_cast<std::uint32_t>(a[k] ^ b[k])
                    : static_cast<std::uint32_t>(std::abs(static_cast<int>(a[k]) - static_cast<int>(b[k])));
    }
    return sum;
}

#if defined(__x86_64__) || defined(__i386__)

// XOR bits summed as the absolute differences of the XOR against zero.
template <bool kXor>
std::uint32_t Sse2Sum(const std::uint8_t* a, const std::uint8_t* b, int n)
{
    __m128i acc = _mm_setzero_si128();
    int k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
        acc = _mm_add_epi64(acc, kXor ? _mm_sad_epu8(_mm_xor_si128(x, y), _mm_setzero_si128()) : _mm_sad_epu8(x, y));
    }
    const auto sum = static_cast<std::uint32_t>(_mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_srli_si128(acc, 8)));
    return Tail<kXor>(a, b, k, n, sum);
}

template <bool kXor>
__attribute__((target("avx2"))) std::uint32_t Avx2Sum(const std::uint8_t* a, const std::uint8_t* b, int n)
{
    __m256i acc = _mm256_setzero_si256();
    int k = 0;
    for (; k + 32 <= n; k += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
        acc = _mm256_add_epi64(acc, kXor ? _mm256_sad_epu8(_mm256_xor_si256(x, y), _mm256_setzero_si256())
                                         : _mm256_sad_epu8(x, y));
    }
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    const auto sum = static_cast<std::uint32_t>(_mm_cvtsi128_si32(half) + _mm_cvtsi128_si32(_mm_srli_si128(half, 8)));
    return k < n ? sum + Sse2Sum<kXor>(a + k, b + k, n - k) : sum;
}

template <bool kXor>
__attribute__((target("avx512f,avx512bw,avx2"))) std::uint32_t Avx512Sum(const std::uint8_t* a, const std::uint8_t* b,
                                                                         int n)
{
    __m512i acc = _mm512_setzero_si512();
    int k = 0;
    for (; k + 64 <= n; k += 64) {
        const __m512i x = _mm512_loadu_si512(a + k);
        const __m512i y = _mm512_loadu_si512(b + k);
        acc = _mm512_add_epi64(acc, kXor ? _mm512_sad_epu8(_mm512_xor_si512(x, y), _mm512_setzero_si512())
                                         : _mm512_sad_epu8(x, y));
    }
    alignas(64) long long parts[8];
    _mm512_store_si512(parts, acc);
    long long total = 0;
    for (long long part : parts) {
        total += part;
    }
    const auto sum = static_cast<std::uint32_t>(total);
    return k < n ? sum + Avx2Sum<kXor>(a + k, b + k, n - k) : sum;
}

template <bool kXor>
std::uint32_t Sum(const std::uint8_t* a, const std::uint8_t* b, int n, VectorLevel level)
{
    if (level == VectorLevel::Avx512 && n >= 64) {
        return Avx512Sum<kXor>(a, b, n);
    }
    if (level >= VectorLevel::Avx2 && n >= 32) {
        return Avx2Sum<kXor>(a, b, n);
    }
    return Sse2Sum<kXor>(a, b, n);
}

#else

template <bool kXor>
std::uint32_t Sum(const std::uint8_t* a, const std::uint8_t* b, int n, VectorLevel)
{
    return Tail<kXor>(a, b, 0, n, 0);
}

#endif

}  // namespace

std::uint32_t SumAbsDiff(const std::uint8_t* a, const std::uint8_t* b, int n, VectorLevel level)
{
    return Sum<false>(a, b, n, level);
}

std::uint32_t SumXor(const std::uint8_t* a, const std::uint8_t* b, int n, VectorLevel level)
{
    return Sum<true>(a, b, n, level);
}

}  // namespace tremova

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC diagnostic pop
#endif
