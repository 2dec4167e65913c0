// The cross-correlation's walks of scattered windows through gathered lanes.
#include "GatheredCross.h"

#include "DotSums.h"

#include <algorithm>
#include <cstring>

#include "Intrinsics.h"

namespace tremova {

namespace {

#if defined(__x86_64__) || defined(__i386__)

// Sixteen rows of sixteen bytes (a[k]: pixels p .. p + 15 of window k) turned into sixteen vectors of one
// pixel each (out[j]: pixel p + j of windows 0 .. 15), by unpacks of bytes, words, double and quad words.
__attribute__((target("avx512f,avx512bw"))) inline void Transpose16(const __m128i* a, __m128i* out)
{
    __m128i b[16];
    for (int i = 0; i < 8; ++i) {
        b[i] = _mm_unpacklo_epi8(a[2 * i], a[2 * i + 1]);      // word w: pixel w of rows 2i, 2i + 1
        b[i + 8] = _mm_unpackhi_epi8(a[2 * i], a[2 * i + 1]);  // pixel 8 + w
    }
    __m128i c[16];
    for (int i = 0; i < 4; ++i) {
        c[i] = _mm_unpacklo_epi16(b[2 * i], b[2 * i + 1]);  // c[4 g + i], dword d: pixel 4 g + d of rows 4i .. 4i + 3
        c[4 + i] = _mm_unpackhi_epi16(b[2 * i], b[2 * i + 1]);
        c[8 + i] = _mm_unpacklo_epi16(b[2 * i + 8], b[2 * i + 9]);
        c[12 + i] = _mm_unpackhi_epi16(b[2 * i + 8], b[2 * i + 9]);
    }
    __m128i d[16];
    for (int g = 0; g < 4; ++g) {
        for (int i = 0; i < 2; ++i) {
            // d[4 g + 2 i + h]: rows 8i .. 8i + 7, pixel 4 g + 2 h in the low quad word, 4 g + 2 h + 1 in the high one.
            d[4 * g + 2 * i] = _mm_unpacklo_epi32(c[4 * g + 2 * i], c[4 * g + 2 * i + 1]);
            d[4 * g + 2 * i + 1] = _mm_unpackhi_epi32(c[4 * g + 2 * i], c[4 * g + 2 * i + 1]);
        }
    }
    for (int g = 0; g < 4; ++g) {
        for (int h = 0; h < 2; ++h) {
            out[4 * g + 2 * h] = _mm_unpacklo_epi64(d[4 * g + h], d[4 * g + 2 + h]);
            out[4 * g + 2 * h + 1] = _mm_unpackhi_epi64(d[4 * g + h], d[4 * g + 2 + h]);
        }
    }
}

// Pixels offset .. offset + n - 1 (n <= 16) of sixteen windows, one vector a pixel (pixels[j]: pixel
// offset + j of windows 0 .. 15); past n they are 0. A run's last bytes take a 64-byte masked load (no VL
// asked), so no load reaches past the run.
__attribute__((target("avx512f,avx512bw"))) inline void LoadTransposed(const unsigned char* const* windows,
                                                                       std::ptrdiff_t offset, int n, __m128i* pixels)
{
    const __mmask64 lanes = (1ull << n) - 1ull;
    __m128i rows[16];
    for (int w = 0; w < 16; ++w) {
        const unsigned char* at = windows[w] + offset;
        rows[w] = n == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(at))
                          : _mm512_castsi512_si128(_mm512_maskz_loadu_epi8(lanes, at));
    }
    Transpose16(rows, pixels);
}

// Sixteen windows: sixteen pixels of each window's run loaded at once and transposed, then walked pixel by
// pixel.
__attribute__((target("avx512f,avx512bw"))) void GatheredSums(const unsigned char* const* windows, const TemplateRun* runs,
                                                             int runCount, const float* templ, float* products,
                                                             float* squares)
{
    __m512 p = _mm512_setzero_ps();
    __m512 q = _mm512_setzero_ps();
    for (int r = 0; r < runCount; ++r) {
        const TemplateRun& run = runs[r];
        const float* t = templ + run.templateStart;
        for (int k = 0; k < run.length; k += 16) {
            const int n = std::min(16, run.length - k);
            __m128i pixels[16];
            LoadTransposed(windows, run.imageOffset + k, n, pixels);
            for (int j = 0; j < n; ++j) {
                const __m512 i = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(pixels[j]));
                p = _mm512_fmadd_ps(_mm512_set1_ps(t[k + j]), i, p);
                q = _mm512_fmadd_ps(i, i, q);
            }
        }
    }
    _mm512_storeu_ps(products, p);
    _mm512_storeu_ps(squares, q);
}

// The byte shuffle's control that takes byte 4 d + m of each 128-bit lane into dword d's low byte (0x80 gives
// a zero byte), for m 1 or 2.
__attribute__((target("sse2"))) inline __m128i PickMiddleByte(int m)
{
    return _mm_set_epi32(static_cast<int>(0x8080800cu) + m, static_cast<int>(0x80808008u) + m,
                         static_cast<int>(0x80808004u) + m, static_cast<int>(0x80808000u) + m);
}

// Pixel m (0 .. 3) of each lane's four gathered bytes, as a float.
// The middle two bytes by a byte shuffle into zeroed words, one instruction where a shift and a mask take
// two; the end bytes by a mask or a shift, which leave the shuffle port to the shuffles.
__attribute__((target("avx512f,avx512bw"))) inline __m512 GatheredPixel(__m512i four, int m)
{
    if (m == 1 || m == 2) {
        const __m512i pick = _mm512_broadcast_i32x4(PickMiddleByte(m));
        return _mm512_cvtepi32_ps(_mm512_shuffle_epi8(four, pick));
    }
    return _mm512_cvtepi32_ps(m == 0 ? _mm512_and_si512(four, _mm512_set1_epi32(0xff)) : _mm512_srli_epi32(four, 24));
}

// The lanes' exact prefix sums P and Q through whole steps of four pixels, from the template's first pixel,
// while every lane's stay below 2^24: until then each float addition of the walk is exact (every partial
// sum an integer a float holds), so the walk may start there from these sums. Dot products take a step's
// four pixels at once (t with i - 128 gives P - 128 T, i with i - 128 gives Q - 128 S, i with -128 gives
// -128 S), some three times as fast as the walk's additions; the 32-bit lanes wrap, and give P and Q exactly,
// as both stay below 2^24. Groups of sixteen windows side by side stop together, at the first lane of any
// to come within a step of 2^24.
// On return run *r, pixel *k is the first pixel left to the walk. Kept out of line: only its own code may
// take the dot products' instructions, as its caller runs on processors without them.
template <int kGroups>
__attribute__((target("avx512f,avx512bw,avx512vnni"), noinline)) void
ExactWordPrefix(const unsigned char* image, const __m512i* offsets, const TemplateRun* runs, int runCount,
                const std::uint8_t* templBytes, int* r, int* k, __m512* p, __m512* q)
{
    const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
    // A step adds at most 4 x 255^2 to P and to Q: the sums take the next step while below 2^24 less that,
    // so they take each step in place and never one past 2^24 (keeping the sums before each step to go back
    // to cost a copy of each; a walk starting a step or so earlier forms the same floats).
    const __m512i limit = _mm512_set1_epi32((1 << 24) - 4 * 255 * 255);
    __m512i dot[kGroups];    // sum t (i - 128)
    __m512i sq[kGroups];     // sum i (i - 128)
    __m512i bytes[kGroups];  // -128 sum i, so Q = sq - bytes
    for (int g = 0; g < kGroups; ++g) {
        dot[g] = _mm512_setzero_si512();
        sq[g] = _mm512_setzero_si512();
        bytes[g] = _mm512_setzero_si512();
    }
    std::uint32_t templSum = 0;  // T, and 128 T below, taken modulo 2^32 as the lanes are
    int run = 0;
    int at = 0;
    bool crossed = false;
    for (; run < runCount && !crossed; ++run) {
        const TemplateRun& piece = runs[run];
        const unsigned char* base = image + piece.imageOffset;
        const std::uint8_t* t = templBytes + piece.templateStart;
        for (at = 0; at + 4 <= piece.length;) {
            std::uint32_t t4 = 0;
            std::memcpy(&t4, t + at, sizeof t4);
            const std::uint32_t pairs = (t4 & 0x00ff00ffu) + ((t4 >> 8) & 0x00ff00ffu);
            templSum += (pairs & 0xffffu) + (pairs >> 16);
            const __m512i templ4 = _mm512_set1_epi32(static_cast<int>(t4));
            const __m512i templ128 = _mm512_set1_epi32(static_cast<int>(128u * templSum));
            __mmask16 near = 0;
            for (int g = 0; g < kGroups; ++g) {
                const __m512i four = _mm512_i32gather_epi32(offsets[g], base + at, 1);
                const __m512i shifted = _mm512_xor_si512(four, flip);
                dot[g] = _mm512_dpbusd_epi32(dot[g], templ4, shifted);
                sq[g] = _mm512_dpbusd_epi32(sq[g], four, shifted);
                bytes[g] = _mm512_dpbusd_epi32(bytes[g], four, flip);
                const __m512i products = _mm512_add_epi32(dot[g], templ128);
                const __m512i squares = _mm512_sub_epi32(sq[g], bytes[g]);
                near |= _mm512_cmpge_epi32_mask(products, limit) | _mm512_cmpge_epi32_mask(squares, limit);
            }
            at += 4;
            if (near != 0) {
                crossed = true;
                break;
            }
        }
        // A run's last pixels, fewer than four, are the walk's.
        crossed = crossed || at < piece.length;
    }
    *r = crossed ? run - 1 : run;
    *k = crossed ? at : 0;  // at most the run's length
    for (int g = 0; g < kGroups; ++g) {
        p[g] = _mm512_cvtepi32_ps(_mm512_add_epi32(dot[g], _mm512_set1_epi32(static_cast<int>(128u * templSum))));
        q[g] = _mm512_cvtepi32_ps(_mm512_sub_epi32(sq[g], bytes[g]));
    }
}

// GatheredSums with each lane's next four pixels gathered as one 32-bit word: the transposes' byte shuffles
// all took the one shuffle port, where the gathers' loads and the shifts that pick a byte mostly do not
// (Sapphire Rapids: photo 2592 x 1944 with a 64-pixel template 8% faster). With the template's bytes (null:
// none) the walk starts where ExactWordPrefix leaves it. A run's last pixels come from its last four bytes,
// so no gather reads past a run; runs of at least four pixels only. One group of sixteen windows waits on
// its two chains' additions; a second group side by side takes the time they leave.
template <int kGroups>
__attribute__((target("avx512f,avx512bw"))) void
GatheredWordSums(const unsigned char* image, const std::int32_t* lanes, const TemplateRun* runs, int runCount,
                 const float* templ, const std::uint8_t* templBytes, float* products, float* squares)
{
    constexpr int W = GatheredCross::kWindows;
    __m512i offsets[kGroups];
    __m512 p[kGroups];
    __m512 q[kGroups];
    for (int g = 0; g < kGroups; ++g) {
        offsets[g] = _mm512_loadu_si512(lanes + W * g);
        p[g] = _mm512_setzero_ps();
        q[g] = _mm512_setzero_ps();
    }
    int r = 0;
    int k = 0;
    if (templBytes) {
        // Through copies: sums whose address the prefix took were stored at every step of the walk.
        int run = 0;
        int at = 0;
        __m512 products[kGroups];
        __m512 squares[kGroups];
        ExactWordPrefix<kGroups>(image, offsets, runs, runCount, templBytes, &run, &at, products, squares);
        r = run;
        k = at;
        for (int g = 0; g < kGroups; ++g) {
            p[g] = products[g];
            q[g] = squares[g];
        }
    }
    for (; r < runCount; ++r, k = 0) {
        const TemplateRun& run = runs[r];
        const float* t = templ + run.templateStart;
        const unsigned char* base = image + run.imageOffset;
        for (; k + 4 <= run.length; k += 4) {
            __m512i four[kGroups];
            for (int g = 0; g < kGroups; ++g) {
                four[g] = _mm512_i32gather_epi32(offsets[g], base + k, 1);
            }
            for (int m = 0; m < 4; ++m) {
                const __m512 tk = _mm512_set1_ps(t[k + m]);
                for (int g = 0; g < kGroups; ++g) {
                    const __m512 i = GatheredPixel(four[g], m);
                    p[g] = _mm512_fmadd_ps(tk, i, p[g]);
                    q[g] = _mm512_fmadd_ps(i, i, q[g]);
                }
            }
        }
        if (k < run.length) {
            const int last = run.length - 4;
            __m512i four[kGroups];
            for (int g = 0; g < kGroups; ++g) {
                four[g] = _mm512_i32gather_epi32(offsets[g], base + last, 1);
            }
            for (; k < run.length; ++k) {
                const __m512 tk = _mm512_set1_ps(t[k]);
                for (int g = 0; g < kGroups; ++g) {
                    const __m512 i = GatheredPixel(four[g], k - last);
                    p[g] = _mm512_fmadd_ps(tk, i, p[g]);
                    q[g] = _mm512_fmadd_ps(i, i, q[g]);
                }
            }
        }
    }
    for (int g = 0; g < kGroups; ++g) {
        _mm512_storeu_ps(products + W * g, p[g]);
        _mm512_storeu_ps(squares + W * g, q[g]);
    }
}

// Pixel m (0 .. 3) of each of eight lanes' four bytes, as GatheredPixel takes it.
__attribute__((target("avx2"))) inline __m256 EightPixel(__m256i four, int m)
{
    if (m == 1 || m == 2) {
        const __m256i pick = _mm256_broadcastsi128_si256(PickMiddleByte(m));
        return _mm256_cvtepi32_ps(_mm256_shuffle_epi8(four, pick));
    }
    return _mm256_cvtepi32_ps(m == 0 ? _mm256_and_si256(four, _mm256_set1_epi32(0xff)) : _mm256_srli_epi32(four, 24));
}

// The next 32 pixels of eight windows, one 32-byte load each, as eight vectors of four pixels
// (words[d]: pixels 4 d .. 4 d + 3 of windows 0 .. 7).
__attribute__((target("avx2"))) inline void EightTransposedWords(const unsigned char* at, const std::int32_t* lanes,
                                                                  __m256i* words)
{
    __m256i rows[8];
    for (int w = 0; w < 8; ++w) {
        rows[w] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + lanes[w]));
    }
    __m256i pairs[8];
    for (int i = 0; i < 4; ++i) {
        pairs[2 * i] = _mm256_unpacklo_epi32(rows[2 * i], rows[2 * i + 1]);
        pairs[2 * i + 1] = _mm256_unpackhi_epi32(rows[2 * i], rows[2 * i + 1]);
    }
    __m256i quads[8];  // quads[4 i + j], 128-bit lane c: rows 4 i .. 4 i + 3 at column 4 c + j
    for (int i = 0; i < 2; ++i) {
        quads[4 * i] = _mm256_unpacklo_epi64(pairs[4 * i], pairs[4 * i + 2]);
        quads[4 * i + 1] = _mm256_unpackhi_epi64(pairs[4 * i], pairs[4 * i + 2]);
        quads[4 * i + 2] = _mm256_unpacklo_epi64(pairs[4 * i + 1], pairs[4 * i + 3]);
        quads[4 * i + 3] = _mm256_unpackhi_epi64(pairs[4 * i + 1], pairs[4 * i + 3]);
    }
    for (int j = 0; j < 4; ++j) {
        words[j] = _mm256_permute2x128_si256(quads[j], quads[4 + j], 0x20);
        words[4 + j] = _mm256_permute2x128_si256(quads[j], quads[4 + j], 0x31);
    }
}

// GatheredWordSums for up to eight windows in 256-bit lanes, each fused multiply-add split into its exact
// multiply and an addition, and the lanes' words transposed from plain loads where a run has 32 pixels to
// go. One group waits on its two chains of additions, and a 256-bit addition takes two cycles where a fused
// multiply-add takes four (Sapphire Rapids); with no 512-bit instruction in the loop a third port takes
// vector work. The exact dot products' prefix does not pay here: the walk is as fast.
__attribute__((target("avx2"))) void GatheredEightSums(const unsigned char* image, const std::int32_t* lanes,
                                                       const TemplateRun* runs, int runCount, const float* templ,
                                                       float* products, float* squares)
{
    __m256 p = _mm256_setzero_ps();
    __m256 q = _mm256_setzero_ps();
    const __m256i offsets = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
    for (int r = 0; r < runCount; ++r) {
        const TemplateRun& run = runs[r];
        const float* t = templ + run.templateStart;
        const unsigned char* base = image + run.imageOffset;
        int k = 0;
        for (; k + 32 <= run.length; k += 32) {
            __m256i words[8];
            EightTransposedWords(base + k, lanes, words);
            for (int d = 0; d < 8; ++d) {
                for (int m = 0; m < 4; ++m) {
                    const __m256 i = EightPixel(words[d], m);
                    p = _mm256_add_ps(p, _mm256_mul_ps(_mm256_set1_ps(t[k + 4 * d + m]), i));
                    q = _mm256_add_ps(q, _mm256_mul_ps(i, i));
                }
            }
        }
        for (; k + 4 <= run.length; k += 4) {
            const __m256i four = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base + k), offsets, 1);
            for (int m = 0; m < 4; ++m) {
                const __m256 i = EightPixel(four, m);
                p = _mm256_add_ps(p, _mm256_mul_ps(_mm256_set1_ps(t[k + m]), i));
                q = _mm256_add_ps(q, _mm256_mul_ps(i, i));
            }
        }
        if (k < run.length) {
            const int last = run.length - 4;
            const __m256i four = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base + last), offsets, 1);
            for (; k < run.length; ++k) {
                const __m256 i = EightPixel(four, k - last);
                p = _mm256_add_ps(p, _mm256_mul_ps(_mm256_set1_ps(t[k]), i));
                q = _mm256_add_ps(q, _mm256_mul_ps(i, i));
            }
        }
    }
    _mm256_storeu_ps(products, p);
    _mm256_storeu_ps(squares, q);
}

// GatheredSums two pixels a bfloat16 dot product (see PairRows): a float of an 8-bit value has its low half
// clear, so pixel j's float bits with pixel j + 1's shifted into that half make the pair.
__attribute__((target("avx512f,avx512bw,avx512bf16"))) void
GatheredPairSums(const unsigned char* const* windows, const TemplateRun* runs, int runCount,
                 const std::uint32_t* templPairs, float* products, float* squares)
{
    __m512 p = _mm512_setzero_ps();
    __m512 q = _mm512_setzero_ps();
    for (int r = 0; r < runCount; ++r) {
        const TemplateRun& run = runs[r];
        const std::uint32_t* t = templPairs + run.templateStart;
        for (int k = 0; k < run.length; k += 16) {
            const int n = std::min(16, run.length - k);
            __m128i pixels[16];
            LoadTransposed(windows, run.imageOffset + k, n, pixels);
            for (int j = 0; j < n; j += 2) {
                // Past a run's last pixel the masked loads gave zeros: a lone last pixel pairs with 0.
                const __m512i high = _mm512_castps_si512(_mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(pixels[j])));
                const __m512i low = _mm512_castps_si512(_mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(pixels[j + 1])));
                const __m512i pair = _mm512_or_si512(high, _mm512_srli_epi32(low, 16));
                const __m512bh tk = reinterpret_cast<__m512bh>(_mm512_set1_epi32(static_cast<int>(t[(k + j) / 2])));
                p = _mm512_dpbf16_ps(p, reinterpret_cast<__m512bh>(pair), tk);
                q = _mm512_dpbf16_ps(q, reinterpret_cast<__m512bh>(pair), reinterpret_cast<__m512bh>(pair));
            }
        }
    }
    _mm512_storeu_ps(products, p);
    _mm512_storeu_ps(squares, q);
}

// Runs a lane kernel over count windows at offsets (spare lanes repeat the first) and keeps their sums.
template <typename Kernel, typename Templ>
void LaneSums(Kernel kernel, const unsigned char* image, const std::int32_t* offsets, int count, const TemplateRun* runs,
              int runCount, const Templ* templ, float* products, float* squares)
{
    const unsigned char* lanes[GatheredCross::kWindows];
    for (int k = 0; k < GatheredCross::kWindows; ++k) {
        lanes[k] = image + offsets[k < count ? k : 0];
    }
    alignas(64) float p[GatheredCross::kWindows];
    alignas(64) float q[GatheredCross::kWindows];
    kernel(lanes, runs, runCount, templ, p, q);
    std::copy(p, p + count, products);
    std::copy(q, q + count, squares);
}

#endif

}  // namespace

bool GatheredCross::Usable(VectorLevel level, std::ptrdiff_t imageBytes)
{
    return level == VectorLevel::Avx512 && imageBytes < (std::ptrdiff_t{1} << 31);
}

void GatheredCross::Sums(const unsigned char* image, const std::int32_t* offsets, int count, const TemplateRun* runs,
                         int runCount, const float* templ, float* products, float* squares,
                         const std::uint8_t* templBytes)
{
#if defined(__x86_64__) || defined(__i386__)
    // Masks' short runs go through the transposes.
    const bool words = std::all_of(runs, runs + runCount, [](const TemplateRun& run) { return run.length >= 4; });
    if (words) {
        alignas(64) std::int32_t lanes[kMostWindows];
        const int groups = count > kWindows ? 2 : 1;
        for (int k = 0; k < kWindows * groups; ++k) {
            lanes[k] = offsets[k < count ? k : 0];  // spare lanes repeat the first
        }
        alignas(64) float p[kMostWindows];
        alignas(64) float q[kMostWindows];
        const std::uint8_t* bytes = templBytes && DotSumsAvailable() ? templBytes : nullptr;
        if (count <= kWindows / 2) {
            GatheredEightSums(image, lanes, runs, runCount, templ, p, q);
        } else {
            (groups == 2 ? GatheredWordSums<2> : GatheredWordSums<1>)(image, lanes, runs, runCount, templ, bytes, p, q);
        }
        std::copy(p, p + count, products);
        std::copy(q, q + count, squares);
        return;
    }
    for (int start = 0; start < count; start += kWindows) {
        LaneSums(GatheredSums, image, offsets + start, std::min(kWindows, count - start), runs, runCount, templ,
                 products + start, squares + start);
    }
#else
    (void)image, (void)offsets, (void)count, (void)runs, (void)runCount, (void)templ, (void)products, (void)squares;
    (void)templBytes;
#endif
}

void GatheredCross::PairSums(const unsigned char* image, const std::int32_t* offsets, int count, const TemplateRun* runs,
                             int runCount, const std::uint32_t* templPairs, float* products, float* squares)
{
#if defined(__x86_64__) || defined(__i386__)
    LaneSums(GatheredPairSums, image, offsets, count, runs, runCount, templPairs, products, squares);
#else
    (void)image, (void)offsets, (void)count, (void)runs, (void)runCount, (void)templPairs, (void)products, (void)squares;
#endif
}

}  // namespace tremova
