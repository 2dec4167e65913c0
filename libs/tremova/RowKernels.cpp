// AVX2 and AVX-512 row kernels, compiled for their instruction sets function by function so that the
// rest of the library runs on any x86-64 processor.
#include "RowKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include "Intrinsics.h"

namespace tremova {

namespace {

#define TREMOVA_AVX2 __attribute__((target("avx2,fma")))
#define TREMOVA_AVX512 __attribute__((target("avx512f,avx2,fma")))
#define TREMOVA_AVX512BW __attribute__((target("avx512f,avx512bw,avx512vl,avx2,fma")))

// The products of 8-bit values are exact, so a multiply and an add round as a fused multiply-add does.
// With one or two vectors a pass waits on each addition, and an add finishes sooner than a fused one.
template <int kVectors> constexpr bool kShortChainsFor = kVectors <= 2;
// -4's two sums a pixel at the AVX-512 level: a pass of two vectors split into multiplies and adds takes
// twelve instructions a pixel on the two ports that run them, longer than the fused chains' latency
// (Sapphire Rapids); only one vector's pass still waits on its chains.
template <RowSums kSums, int kVectors>
constexpr bool kShortAvx512ChainsFor = kSums == RowSums::ProductsAndSquares ? kVectors <= 1 : kShortChainsFor<kVectors>;

template <RowSums kSums, int kVectors, bool kStrided>
TREMOVA_AVX2 void Avx2Sums(const RowInput& in, float* first, float* second)
{
    constexpr bool kShortChains = kShortChainsFor<kVectors>;
    constexpr int L = kAvx2Lanes;
    __m256 a[kVectors];
    __m256 b[kVectors];
    __m256 mean[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        a[v] = _mm256_setzero_ps();
        b[v] = _mm256_setzero_ps();
        mean[v] = in.means ? _mm256_loadu_ps(in.means + L * v) : _mm256_setzero_ps();
    }
    for (int r = 0; r < in.runCount; ++r) {
        const TemplateRun run = in.runs[r];
        const unsigned char* base[kVectors];
        for (int v = 0; v < kVectors; ++v) {
            base[v] = in.windows[v] + run.imageOffset;
        }
        const float* t = in.templ + run.templateStart;
        const std::ptrdiff_t* columns = kStrided ? in.columns[r] : nullptr;
        for (int k = 0; k < run.length; ++k) {
            const std::ptrdiff_t at = kStrided ? columns[k] : k;
            const __m256 tk = _mm256_set1_ps(t[k]);
            for (int v = 0; v < kVectors; ++v) {
                const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base[v] + at));
                const __m256 i = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes));
                if (kSums == RowSums::SquaredDifferences) {
                    const __m256 d = _mm256_sub_ps(tk, i);
                    a[v] = kShortChains ? _mm256_add_ps(a[v], _mm256_mul_ps(d, d)) : _mm256_fmadd_ps(d, d, a[v]);
                } else if (kSums == RowSums::Products || kSums == RowSums::ProductsAndSquares) {
                    a[v] = kShortChains ? _mm256_add_ps(a[v], _mm256_mul_ps(tk, i)) : _mm256_fmadd_ps(tk, i, a[v]);
                    if (kSums == RowSums::ProductsAndSquares) {
                        b[v] = kShortChains ? _mm256_add_ps(b[v], _mm256_mul_ps(i, i)) : _mm256_fmadd_ps(i, i, b[v]);
                    }
                } else {
                    const __m256 d = _mm256_sub_ps(i, mean[v]);
                    a[v] = _mm256_add_ps(a[v], _mm256_mul_ps(d, tk));
                    if (kSums == RowSums::CovarianceAndVariance) {
                        b[v] = _mm256_add_ps(b[v], _mm256_mul_ps(d, d));
                    }
                }
            }
        }
    }
    for (int v = 0; v < kVectors; ++v) {
        _mm256_storeu_ps(first + L * v, a[v]);
        _mm256_storeu_ps(second + L * v, b[v]);
    }
}

// The sums of one lane's pixel value i: each addition as the walk over the lane's window alone rounds it.
template <RowSums kSums, bool kShortChains>
TREMOVA_AVX512 inline void Avx512Add(__m512 tk, __m512 i, __m512 mean, __m512& a, __m512& b)
{
    if (kSums == RowSums::SquaredDifferences) {
        const __m512 d = _mm512_sub_ps(tk, i);
        a = kShortChains ? _mm512_add_ps(a, _mm512_mul_ps(d, d)) : _mm512_fmadd_ps(d, d, a);
    } else if (kSums == RowSums::Products || kSums == RowSums::ProductsAndSquares) {
        a = kShortChains ? _mm512_add_ps(a, _mm512_mul_ps(tk, i)) : _mm512_fmadd_ps(tk, i, a);
        if (kSums == RowSums::ProductsAndSquares) {
            b = kShortChains ? _mm512_add_ps(b, _mm512_mul_ps(i, i)) : _mm512_fmadd_ps(i, i, b);
        }
    } else {
        const __m512 d = _mm512_sub_ps(i, mean);
        a = _mm512_add_ps(a, _mm512_mul_ps(d, tk));
        if (kSums == RowSums::CovarianceAndVariance) {
            b = _mm512_add_ps(b, _mm512_mul_ps(d, d));
        }
    }
}

// Pixels of a run the products and squares turn into floats at a time, per vector.
constexpr int kFloatStretch = 256;
// Runs shorter than this on average are converted pixel by pixel.
constexpr int kLeastStretch = 32;
// So are passes of fewer vectors: they wait on their additions' latency, and the conversion fits in the wait
// (camera images of parts ran 5% slower with stretches from three vectors on).
constexpr int kLeastStretchVectors = 4;

// count >= 16 bytes as floats; where count is not a multiple of sixteen the last sixteen overlap the ones
// before, so no byte past bytes + count - 1 is read.
TREMOVA_AVX512 inline void BytesToFloats(const unsigned char* bytes, int count, float* out)
{
    int j = 0;
    for (; j + 16 <= count; j += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + j));
        _mm512_store_ps(out + j, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(b)));
    }
    if (j < count) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + count - 16));
        _mm512_storeu_ps(out + count - 16, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(b)));
    }
}

// -4's products and squares of neighbouring windows: a stretch of a run's pixels, with the fifteen past it
// that the last lanes reach, is turned into floats once per vector, so that each pixel of a vector then
// takes one load and its two fused multiply-adds. Converted pixel by pixel, the two instructions of the
// conversion took the ports the multiply-adds need (1.25 times as long on Sapphire Rapids). The loads, most
// of them across two cache lines, then bound the pass; the other sums, with fewer multiply-adds a pixel,
// gained nothing so.
template <int kVectors>
TREMOVA_AVX512 void Avx512StretchSums(const RowInput& in, float* first, float* second)
{
    constexpr RowSums kSums = RowSums::ProductsAndSquares;
    constexpr bool kShortChains = kShortAvx512ChainsFor<kSums, kVectors>;
    constexpr int L = kAvx512Lanes;
    alignas(64) float pixels[kVectors][kFloatStretch + L];
    __m512 a[kVectors];
    __m512 b[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        a[v] = _mm512_setzero_ps();
        b[v] = _mm512_setzero_ps();
    }
    const __m512 none = _mm512_setzero_ps();
    for (int r = 0; r < in.runCount; ++r) {
        const TemplateRun run = in.runs[r];
        const float* t = in.templ + run.templateStart;
        for (int start = 0; start < run.length; start += kFloatStretch) {
            const int n = run.length - start < kFloatStretch ? run.length - start : kFloatStretch;
            for (int v = 0; v < kVectors; ++v) {
                BytesToFloats(in.windows[v] + run.imageOffset + start, n + L - 1, pixels[v]);
            }
            for (int k = 0; k < n; ++k) {
                const __m512 tk = _mm512_set1_ps(t[start + k]);
                for (int v = 0; v < kVectors; ++v) {
                    __m512 i = _mm512_loadu_ps(pixels[v] + k);
                    // One load a pixel: the compiler would fold a second one into the product's multiply-add.
                    __asm__("" : "+v"(i));
                    Avx512Add<kSums, kShortChains>(tk, i, none, a[v], b[v]);
                }
            }
        }
    }
    for (int v = 0; v < kVectors; ++v) {
        _mm512_storeu_ps(first + L * v, a[v]);
        _mm512_storeu_ps(second + L * v, b[v]);
    }
}

// Pixels a run's stretch takes at a time with halved vectors: two windows' floats side by side fill the
// buffer twice as fast.
constexpr int kHalvesStretch = kFloatStretch / 2;

// out[2 m] = a[m], out[2 m + 1] = b[m] as floats for m < count (rounded up to sixteen, past count zeros);
// masked loads read no byte past a + count - 1 or b + count - 1.
TREMOVA_AVX512BW inline void InterleavedFloats(const unsigned char* a, const unsigned char* b, int count, float* out)
{
    for (int m = 0; m < count; m += 16) {
        const int left = count - m;
        const __mmask16 mask = left >= 16 ? static_cast<__mmask16>(0xffff) : static_cast<__mmask16>((1u << left) - 1u);
        const __m128i x = _mm_maskz_loadu_epi8(mask, a + m);
        const __m128i y = _mm_maskz_loadu_epi8(mask, b + m);
        _mm512_store_ps(out + 2 * m, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_unpacklo_epi8(x, y))));
        _mm512_store_ps(out + 2 * m + 16, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_unpackhi_epi8(x, y))));
    }
}

// Avx512StretchSums with each vector's lanes in two halves (RowInput::halves): the two halves' pixels
// interleave in the converted stretch, lane 2 j holding window j of the first half and lane 2 j + 1 window j
// of the second, so that one load a pixel still gives all sixteen lanes; the sums are put back in window
// order at the end. Two half-filled vectors then cost one vector's multiply-adds and loads.
template <int kVectors>
TREMOVA_AVX512BW void Avx512HalvesSums(const RowInput& in, float* first, float* second)
{
    constexpr RowSums kSums = RowSums::ProductsAndSquares;
    constexpr bool kShortChains = kShortAvx512ChainsFor<kSums, kVectors>;
    constexpr int L = kAvx512Lanes;
    constexpr int kHalf = L / 2;
    alignas(64) float pixels[kVectors][2 * kHalvesStretch + 2 * L];
    __m512 a[kVectors];
    __m512 b[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        a[v] = _mm512_setzero_ps();
        b[v] = _mm512_setzero_ps();
    }
    const __m512 none = _mm512_setzero_ps();
    for (int r = 0; r < in.runCount; ++r) {
        const TemplateRun run = in.runs[r];
        const float* t = in.templ + run.templateStart;
        for (int start = 0; start < run.length; start += kHalvesStretch) {
            const int n = run.length - start < kHalvesStretch ? run.length - start : kHalvesStretch;
            for (int v = 0; v < kVectors; ++v) {
                const std::ptrdiff_t at = run.imageOffset + start;
                InterleavedFloats(in.windows[v] + at, in.halves[v] + at, n + kHalf - 1, pixels[v]);
            }
            for (int k = 0; k < n; ++k) {
                const __m512 tk = _mm512_set1_ps(t[start + k]);
                for (int v = 0; v < kVectors; ++v) {
                    __m512 i = _mm512_loadu_ps(pixels[v] + 2 * k);
                    __asm__("" : "+v"(i));
                    Avx512Add<kSums, kShortChains>(tk, i, none, a[v], b[v]);
                }
            }
        }
    }
    const __m512i windowOrder = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    for (int v = 0; v < kVectors; ++v) {
        _mm512_storeu_ps(first + L * v, _mm512_permutexvar_ps(windowOrder, a[v]));
        _mm512_storeu_ps(second + L * v, _mm512_permutexvar_ps(windowOrder, b[v]));
    }
}

template <RowSums kSums, int kVectors, bool kStrided>
TREMOVA_AVX512 void Avx512Sums(const RowInput& in, float* first, float* second)
{
    if constexpr (kSums == RowSums::ProductsAndSquares && !kStrided) {
        if (in.halves) {
            Avx512HalvesSums<kVectors>(in, first, second);
            return;
        }
    }
    if constexpr (kSums == RowSums::ProductsAndSquares && !kStrided && kVectors >= kLeastStretchVectors) {
        // Short runs (masks) would convert the fifteen pixels past each run for few steps.
        const int pixels = in.runCount > 0 ? in.runs[in.runCount - 1].templateStart + in.runs[in.runCount - 1].length -
                                                 in.runs[0].templateStart
                                           : 0;
        if (in.runCount > 0 && pixels >= kLeastStretch * in.runCount) {
            Avx512StretchSums<kVectors>(in, first, second);
            return;
        }
    }
    constexpr bool kShortChains = kShortAvx512ChainsFor<kSums, kVectors>;
    constexpr int L = kAvx512Lanes;
    __m512 a[kVectors];
    __m512 b[kVectors];
    __m512 mean[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        a[v] = _mm512_setzero_ps();
        b[v] = _mm512_setzero_ps();
        mean[v] = in.means ? _mm512_loadu_ps(in.means + L * v) : _mm512_setzero_ps();
    }
    for (int r = 0; r < in.runCount; ++r) {
        const TemplateRun run = in.runs[r];
        const unsigned char* base[kVectors];
        for (int v = 0; v < kVectors; ++v) {
            base[v] = in.windows[v] + run.imageOffset;
        }
        const float* t = in.templ + run.templateStart;
        const std::ptrdiff_t* columns = kStrided ? in.columns[r] : nullptr;
        for (int k = 0; k < run.length; ++k) {
            const std::ptrdiff_t at = kStrided ? columns[k] : k;
            const __m512 tk = _mm512_set1_ps(t[k]);
            for (int v = 0; v < kVectors; ++v) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base[v] + at));
                Avx512Add<kSums, kShortChains>(tk, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(bytes)), mean[v], a[v],
                                               b[v]);
            }
        }
    }
    for (int v = 0; v < kVectors; ++v) {
        _mm512_storeu_ps(first + L * v, a[v]);
        _mm512_storeu_ps(second + L * v, b[v]);
    }
}

using SumsFunction = void (*)(const RowInput&, float*, float*);


// One table row per kind of sums, one entry per vector count.
#define TREMOVA_ROW_TABLE(kernel, sums, strided)                                                               \
    { kernel<sums, 1, strided>, kernel<sums, 2, strided>, kernel<sums, 3, strided>, kernel<sums, 4, strided> }
#define TREMOVA_KERNEL_TABLE(kernel, strided)                                                                  \
    {                                                                                                          \
        TREMOVA_ROW_TABLE(kernel, RowSums::SquaredDifferences, strided),                                       \
            TREMOVA_ROW_TABLE(kernel, RowSums::Products, strided),                                             \
            TREMOVA_ROW_TABLE(kernel, RowSums::ProductsAndSquares, strided),                                   \
            TREMOVA_ROW_TABLE(kernel, RowSums::Covariance, strided),                                           \
            TREMOVA_ROW_TABLE(kernel, RowSums::CovarianceAndVariance, strided),                                \
    }

const SumsFunction kAvx2Table[5][kMaxRowVectors] = TREMOVA_KERNEL_TABLE(Avx2Sums, false);
const SumsFunction kAvx512Table[5][kMaxRowVectors] = TREMOVA_KERNEL_TABLE(Avx512Sums, false);
const SumsFunction kAvx2StridedTable[5][kMaxRowVectors] = TREMOVA_KERNEL_TABLE(Avx2Sums, true);
const SumsFunction kAvx512StridedTable[5][kMaxRowVectors] = TREMOVA_KERNEL_TABLE(Avx512Sums, true);

const SumsFunction kAvx512CrossTable[kMaxCrossRowVectors - kMaxRowVectors] = {
    Avx512Sums<RowSums::ProductsAndSquares, 5, false>, Avx512Sums<RowSums::ProductsAndSquares, 6, false>,
    Avx512Sums<RowSums::ProductsAndSquares, 7, false>, Avx512Sums<RowSums::ProductsAndSquares, 8, false>};

#undef TREMOVA_KERNEL_TABLE
#undef TREMOVA_ROW_TABLE

}  // namespace

void RowSumsAvx2(RowSums sums, const RowInput& input, int vectors, float* first, float* second)
{
    kAvx2Table[static_cast<int>(sums)][vectors - 1](input, first, second);
}

void RowSumsAvx512(RowSums sums, const RowInput& input, int vectors, float* first, float* second)
{
    if (vectors > kMaxRowVectors) {
        kAvx512CrossTable[vectors - kMaxRowVectors - 1](input, first, second);
        return;
    }
    kAvx512Table[static_cast<int>(sums)][vectors - 1](input, first, second);
}

void RowSumsAvx2Strided(RowSums sums, const RowInput& input, int vectors, float* first, float* second)
{
    kAvx2StridedTable[static_cast<int>(sums)][vectors - 1](input, first, second);
}

void RowSumsAvx512Strided(RowSums sums, const RowInput& input, int vectors, float* first, float* second)
{
    kAvx512StridedTable[static_cast<int>(sums)][vectors - 1](input, first, second);
}

}  // namespace tremova


#else

namespace tremova {

// Other processors never reach the wide levels (DetectedVectorLevel is Portable there).
void RowSumsAvx2(RowSums, const RowInput&, int, float*, float*) {}
void RowSumsAvx512(RowSums, const RowInput&, int, float*, float*) {}
void RowSumsAvx2Strided(RowSums, const RowInput&, int, float*, float*) {}
void RowSumsAvx512Strided(RowSums, const RowInput&, int, float*, float*) {}

}  // namespace tremova

#endif
