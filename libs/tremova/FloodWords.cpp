// A flood word's bits through AVX-512 compares.
#include "FloodWords.h"

#include "Intrinsics.h"
#include "PackedFlags.h"

#include <cstddef>

namespace tremova {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Set-bit count at or below which AppendOf writes cells one at a time instead of taking the
// eight-lane compress steps. A word with 5 set bits takes the scalar loop; one with 9 takes the
// vector steps.
constexpr int kFewBits = 8;

// Helpers are forced inline and built for the instruction sets their intrinsics need, so callers
// with matching targets can inline them. TREMOVA_EXPANDS adds BMI2 for the expands; TREMOVA_BYTES
// adds VBMI and VBMI2 for AppendOfBytes' byte compress and byte permute.
#define TREMOVA_WORDS __attribute__((target("avx512f,avx512bw,popcnt,bmi"), always_inline)) inline
#define TREMOVA_EXPANDS __attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2"), always_inline)) inline
#define TREMOVA_BYTES __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt,bmi"), always_inline)) inline

// The lanes a word's values take: floats, or counts compared unsigned.
struct FloatLanes {
    using Value = float;
    // Lanes outside take read nothing and come back zero, so a short last quarter never reads past
    // the end of the values.
    TREMOVA_WORDS static __m512 Load(__mmask16 take, const float* p) { return _mm512_maskz_loadu_ps(take, p); }
    // Reads popcount(take) consecutive values into the set lanes in rising order and zeroes the
    // rest. With take 0b1010, p[0] goes to lane 1 and p[1] to lane 3.
    TREMOVA_WORDS static __m512 Expand(__mmask16 take, const float* p) { return _mm512_maskz_expandloadu_ps(take, p); }
    // Writes only the lanes in take; every other destination element keeps its value.
    TREMOVA_WORDS static void Store(float* p, __mmask16 take, __m512 v) { _mm512_mask_storeu_ps(p, take, v); }
    // Ordered compares: a NaN passes neither way, as the plain comparisons give.
    TREMOVA_WORDS static __mmask16 Passes(__mmask16 take, __m512 v, float c, bool lower)
    {
        // LE where lower is better, GE otherwise; lanes outside take always give a 0 bit.
        return lower ? _mm512_mask_cmp_ps_mask(take, v, _mm512_set1_ps(c), _CMP_LE_OQ)
                     : _mm512_mask_cmp_ps_mask(take, v, _mm512_set1_ps(c), _CMP_GE_OQ);
    }
};

// The same Load, Expand, Store and Passes interface as FloatLanes, over 32-bit counts, so each
// template is built once for each lane type.
struct CountLanes {
    using Value = std::uint32_t;
    TREMOVA_WORDS static __m512i Load(__mmask16 take, const std::uint32_t* p) { return _mm512_maskz_loadu_epi32(take, p); }
    TREMOVA_WORDS static __m512i Expand(__mmask16 take, const std::uint32_t* p)
    {
        return _mm512_maskz_expandloadu_epi32(take, p);
    }
    TREMOVA_WORDS static void Store(std::uint32_t* p, __mmask16 take, __m512i v) { _mm512_mask_storeu_epi32(p, take, v); }
    TREMOVA_WORDS static __mmask16 Passes(__mmask16 take, __m512i v, std::uint32_t c, bool lower)
    {
        // The int cast only carries the bit pattern; the epu32 compares read it back unsigned, so
        // counts at or above 2^31 still order correctly.
        const __m512i cs = _mm512_set1_epi32(static_cast<int>(c));
        return lower ? _mm512_mask_cmple_epu32_mask(take, v, cs) : _mm512_mask_cmpge_epu32_mask(take, v, cs);
    }
};

TREMOVA_WORDS std::uint64_t MarkedOf(const std::uint8_t* marks, int n)
{
    // Mask of the first min(n, 64) bytes; n of 64 or more is taken apart because shifting 1 by 64
    // is undefined. For n = 10 the mask is 0x3FF.
    const __mmask64 take = n >= 64 ? ~0ull : (1ull << n) - 1ull;
    const __m512i bytes = _mm512_maskz_loadu_epi8(take, marks);
    // Testing the bytes against themselves sets bit k where byte k is non-zero; masked-off bytes
    // were loaded as 0, so bits past n stay clear.
    return _mm512_test_epi8_mask(bytes, bytes);
}

// Quarter q compares values 16 q .. 16 q + 15 and lands in bits 16 q .. 16 q + 15. For n = 40,
// quarters 0 and 1 are full, quarter 2 takes mask 0xFF, and quarter 3 is skipped.
template <typename Lanes>
TREMOVA_WORDS std::uint64_t PassOf(const typename Lanes::Value* values, int n, typename Lanes::Value candidate, bool lower)
{
    std::uint64_t bits = 0;
    for (int q = 0; q < 4 && 16 * q < n; ++q) {
        const int left = n - 16 * q;
        // left exceeds 16 in every quarter but the last one reached, so only that quarter gets a
        // short mask.
        const auto take = static_cast<__mmask16>(left >= 16 ? 0xffffu : (1u << left) - 1u);
        bits |= static_cast<std::uint64_t>(Lanes::Passes(take, Lanes::Load(take, values + 16 * q), candidate, lower)) << (16 * q);
    }
    return bits;
}

// Each CellPosition is written as one 64-bit word, x in the low half and y in the high half, the
// layout the static_assert pins down.
TREMOVA_WORDS CellPosition* AppendOf(std::uint64_t bits, int x0, int y, CellPosition* out)
{
    static_assert(sizeof(CellPosition) == 8 && offsetof(CellPosition, y) == 4, "x and y in one word, y above");
    // ctz gives the lowest set bit and bits &= bits - 1 clears it, so the scalar loop emits cells
    // in rising x.
    if (__builtin_popcountll(bits) <= kFewBits) {  // a few cells one by one cost less than the steps
        for (; bits != 0; bits &= bits - 1) {
            *out++ = {x0 + __builtin_ctzll(bits), y};
        }
        return out;
    }
    // Eight cells a step, as words x + 2^32 y: x stays far below 2^32.
    const __m512i first = _mm512_add_epi64(
        _mm512_set1_epi64(static_cast<long long>((static_cast<std::uint64_t>(y) << 32) | static_cast<std::uint32_t>(x0))),
        _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0));
    // Every step, taken or not: the branches would follow the cells' pattern, which they could not guess.
    for (int k = 0; k < 64; k += 8) {
        // Each step takes eight of the word's bits. A step with none still stores, but out
        // advances by 0, so the next store overwrites it.
        const auto eight = static_cast<__mmask8>((bits >> k) & 0xFFu);
        // Lane i holds x0 + k + i with y above it; adding k to the packed word changes only x. For
        // x0 = 128, y = 3, k = 8, lane 2 holds 3 x 2^32 + 138.
        const __m512i cells = _mm512_add_epi64(first, _mm512_set1_epi64(k));
        // The compress packs the lanes whose bits are set to the front, in rising order. All eight
        // positions are stored, but only the first popcount(eight) count.
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi64(eight, cells));
        out += __builtin_popcount(eight);
    }
    return out;
}

// AppendOf through one byte compress of the word's cell offsets: each step widens eight of them to
// positions with one byte permute, where the compress of eight positions takes two shuffles. Every step,
// however few the cells: a loop up to their count missed its end as often as the one-by-one loop of a
// sparse word (photo 640 x 480, 32-pixel template, 5 and -5: 3-4% faster than the compress of positions).
TREMOVA_BYTES CellPosition* AppendOfBytes(std::uint64_t bits, int x0, int y, CellPosition* out)
{
    // Byte i of offsets gets the index of the word's i-th set bit, and the bytes after the last
    // set bit are zero. Bits 0b10110 give bytes 1, 2, 4, then zeros.
    const __m512i offsets = _mm512_maskz_compress_epi8(
        _cvtu64_mask64(bits),
        _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
                        40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17,
                        16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
    // x0 in the low half and y in the high half; each widened offset is added to it.
    const __m512i first = _mm512_set1_epi64(
        static_cast<long long>((static_cast<std::uint64_t>(y) << 32) | static_cast<std::uint32_t>(x0)));
    // Byte 8 j of a step's lanes takes offset 8 k + j; the other bytes are cleared.
    __m512i take = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
    // Byte 0 of each 64-bit lane only: the permute drops one offset into each lane's low byte and
    // clears the other seven, giving a 64-bit offset.
    const __mmask64 low = _cvtu64_mask64(0x0101010101010101ull);
    for (int k = 0; k < 64; k += 8) {
        // All eight steps store, 64 positions from out whatever the count. Lanes past the last
        // cell hold {x0, y} from the zeroed offsets and lie past the returned end.
        _mm512_storeu_si512(out + k, _mm512_add_epi64(first, _mm512_maskz_permutexvar_epi8(low, take, offsets)));
        take = _mm512_add_epi64(take, _mm512_set1_epi64(8));
    }
    return out + __builtin_popcountll(bits);
}

// The flags' bits, packed, go to their cells' bits through a bit deposit; the values are expanded sixteen
// lanes at a time, every quarter, empty or not: branches would follow the cells' pattern, which they could
// not guess.
template <typename Lanes>
TREMOVA_EXPANDS std::uint64_t ExpandOf(std::uint64_t bits, const typename Lanes::Value* values, const std::uint8_t* bounded,
                                     typename Lanes::Value* toValues, std::uint8_t* toBounded,
                                     typename Lanes::Value candidate, bool lower)
{
    // bounds marks which of the word's cells have their flag set, as FlagsOfPacked gives them. The
    // store writes 1 where bounds is set and 0 elsewhere, only in lanes of bits.
    const __mmask64 bounds = _cvtu64_mask64(FlagsOfPacked(bits, bounded));
    _mm512_mask_storeu_epi8(toBounded, bits, _mm512_maskz_mov_epi8(bounds, _mm512_set1_epi8(1)));
    std::uint64_t passing = 0;
    // Each quarter expands from values, then advances by that quarter's cell count, so the packed
    // values are used in raster order. With 3 cells in quarter 0, quarter 1 starts at values[3].
    for (int q = 0; q < 4; ++q) {
        const auto take = static_cast<__mmask16>(bits >> (16 * q));
        const auto v = Lanes::Expand(take, values);
        Lanes::Store(toValues + 16 * q, take, v);
        // The compare is masked by take, so lanes with no cell never pass.
        passing |= static_cast<std::uint64_t>(Lanes::Passes(take, v, candidate, lower)) << (16 * q);
        values += __builtin_popcount(take);
    }
    return passing;
}

// ExpandOf, with the stored cells' values and marks to the matrix row from the same registers: a load of the
// lanes just written would wait for the stores. Returns the bound bits of the stored cells.
TREMOVA_EXPANDS std::uint64_t ExpandStoreOf(std::uint64_t bits, std::uint64_t stored, const float* values,
                                            const std::uint8_t* bounded, float* toValues, std::uint8_t* toBounded,
                                            float candidate, bool lower, float* row, std::uint8_t* marks,
                                            std::uint8_t exact, std::uint8_t bound, std::uint64_t* passing)
{
    const __mmask64 bounds = _cvtu64_mask64(FlagsOfPacked(bits, bounded));
    _mm512_mask_storeu_epi8(toBounded, bits, _mm512_maskz_mov_epi8(bounds, _mm512_set1_epi8(1)));
    // Only stored lanes are written. The blend takes its second operand where bounds is set, so a
    // stored cell gets bound where its flag is set, else exact.
    _mm512_mask_storeu_epi8(marks, stored,
                            _mm512_mask_blend_epi8(bounds, _mm512_set1_epi8(static_cast<char>(exact)),
                                                   _mm512_set1_epi8(static_cast<char>(bound))));
    std::uint64_t passes = 0;
    for (int q = 0; q < 4; ++q) {
        const auto take = static_cast<__mmask16>(bits >> (16 * q));
        const __m512 v = FloatLanes::Expand(take, values);
        FloatLanes::Store(toValues + 16 * q, take, v);
        // The row gets the same expanded register in its stored lanes, so nothing is reloaded from
        // toValues.
        FloatLanes::Store(row + 16 * q, static_cast<__mmask16>(stored >> (16 * q)), v);
        passes |= static_cast<std::uint64_t>(FloatLanes::Passes(take, v, candidate, lower)) << (16 * q);
        values += __builtin_popcount(take);
    }
    *passing = passes;
    // Bound bits of the stored cells only; unstored cells with flags do not count.
    return _cvtmask64_u64(bounds) & stored;
}

// passing is zeroed over the whole range first, so any word not handed to ExpandOf reads 0. j
// counts the cells used, and each visited word advances it by its popcount.
template <typename Lanes>
TREMOVA_EXPANDS std::size_t ExpandWordsOf(const std::uint64_t* cells, int lo, int hi, const typename Lanes::Value* values,
                                        const std::uint8_t* bounded, typename Lanes::Value* toValues,
                                        std::uint8_t* toBounded, typename Lanes::Value candidate, bool lower,
                                        std::uint64_t* passing)
{
    std::size_t j = 0;
    for (int w = lo; w < hi; ++w) {
        passing[w] = 0;
    }
    // The lambda carries the BMI2 target itself so the always-inline ExpandOf can be inlined into
    // it.
    ForEachHeldWord(cells, lo, hi, [&](int w) __attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2"))) {
        // Word w's first lane is 64 w, taken as size_t so the lane index is formed in full width.
        const std::size_t x0 = 64 * static_cast<std::size_t>(w);
        passing[w] = ExpandOf<Lanes>(cells[w], values + j, bounded + j, toValues + x0, toBounded + x0, candidate, lower);
        j += static_cast<std::size_t>(__builtin_popcountll(cells[w]));
    });
    return j;
}

// Word w covers values 64 w on. A zero only[w] skips the loads and writes 0; otherwise the pass
// bits are anded with only[w]. For n = 130, words 0 and 1 are full and word 2 has 2 cells.
template <typename Lanes>
TREMOVA_WORDS void PassWordsOf(const typename Lanes::Value* values, int n, const std::uint64_t* only,
                               typename Lanes::Value candidate, bool lower, std::uint64_t* out)
{
    for (int w = 0; 64 * w < n; ++w) {
        out[w] = only[w] != 0 ? PassOf<Lanes>(values + 64 * w, n - 64 * w, candidate, lower) & only[w] : 0;
    }
}

#undef TREMOVA_WORDS
#undef TREMOVA_EXPANDS
#undef TREMOVA_BYTES

// Taken once at static initialisation from ProcessorHas; selects AppendPositionsBytes in
// AppendPositionsWide.
const bool kAppendsBytes = ProcessorHas(Extension::Vbmi) && ProcessorHas(Extension::Vbmi2);

}  // namespace

// The same target sets without always_inline, for the functions the header declares.
#define TREMOVA_WORDS __attribute__((target("avx512f,avx512bw,popcnt,bmi")))
#define TREMOVA_EXPANDS __attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2")))

// out needs one word per started group of 64 marks; for n <= 0 nothing is written.
TREMOVA_WORDS void MarkedWordsWide(const std::uint8_t* marks, int n, std::uint64_t* out)
{
    for (int w = 0; 64 * w < n; ++w) {
        out[w] = MarkedOf(marks + 64 * w, n - 64 * w);
    }
}

TREMOVA_WORDS std::uint64_t PassWordWide(const float* values, int n, float candidate, bool lower)
{
    return PassOf<FloatLanes>(values, n, candidate, lower);
}

TREMOVA_WORDS std::uint64_t PassWordWide(const std::uint32_t* values, int n, std::uint32_t candidate, bool lower)
{
    return PassOf<CountLanes>(values, n, candidate, lower);
}

TREMOVA_WORDS void PassWordsWide(const float* values, int n, const std::uint64_t* only, float candidate, bool lower,
                                 std::uint64_t* out)
{
    PassWordsOf<FloatLanes>(values, n, only, candidate, lower, out);
}

TREMOVA_WORDS void PassWordsWide(const std::uint32_t* values, int n, const std::uint64_t* only,
                                 std::uint32_t candidate, bool lower, std::uint64_t* out)
{
    PassWordsOf<CountLanes>(values, n, only, candidate, lower, out);
}

TREMOVA_WORDS CellPosition* AppendPositionsWide(std::uint64_t bits, int x0, int y, CellPosition* out)
{
    return AppendOf(bits, x0, y, out);
}

// Built for VBMI and VBMI2 and reached only when kAppendsBytes holds, so those instructions run
// only where the processor reported them.
__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt,bmi"))) CellPosition*
AppendPositionsBytes(const std::uint64_t* words, int lo, int hi, int y, CellPosition* out)
{
    const auto append = [&](int w) __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt,bmi"))) {
        // out is captured by reference, so each word's cells follow the previous word's, at x0 =
        // 64 w.
        out = AppendOfBytes(words[w], 64 * w, y, out);
    };
    ForEachHeldWord(words, lo, hi, append);
    return out;
}

TREMOVA_WORDS CellPosition* AppendPositionsWide(const std::uint64_t* words, int lo, int hi, int y, CellPosition* out)
{
    if (kAppendsBytes) {
        return AppendPositionsBytes(words, lo, hi, y, out);
    }
    // Visits every word in the range; a zero word takes AppendOf's scalar path, as its popcount 0
    // is below kFewBits, and leaves out unchanged.
    for (int w = lo; w < hi; ++w) {
        out = AppendOf(words[w], 64 * w, y, out);
    }
    return out;
}

TREMOVA_EXPANDS std::size_t ExpandWordsWide(const std::uint64_t* cells, int lo, int hi, const float* values,
                                          const std::uint8_t* bounded, float* toValues, std::uint8_t* toBounded,
                                          float candidate, bool lower, std::uint64_t* passing)
{
    return ExpandWordsOf<FloatLanes>(cells, lo, hi, values, bounded, toValues, toBounded, candidate, lower, passing);
}

TREMOVA_EXPANDS std::size_t ExpandWordsWide(const std::uint64_t* cells, int lo, int hi, const std::uint32_t* values,
                                          const std::uint8_t* bounded, std::uint32_t* toValues,
                                          std::uint8_t* toBounded, std::uint32_t candidate, bool lower,
                                          std::uint64_t* passing)
{
    return ExpandWordsOf<CountLanes>(cells, lo, hi, values, bounded, toValues, toBounded, candidate, lower, passing);
}

TREMOVA_EXPANDS std::size_t ExpandStoreWordsWide(const std::uint64_t* cells, const std::uint64_t* stored, int lo, int hi,
                                               const float* values, const std::uint8_t* bounded, float* toValues,
                                               std::uint8_t* toBounded, float candidate, bool lower,
                                               std::uint64_t* passing, float* row, std::uint8_t* marks,
                                               std::uint8_t exact, std::uint8_t bound, bool* anyBound)
{
    // j is the packed index into values and bounded. bounds gathers the stored cells' bound bits
    // across every visited word.
    std::size_t j = 0;
    std::uint64_t bounds = 0;
    for (int w = lo; w < hi; ++w) {
        passing[w] = 0;
    }
    ForEachHeldWord(cells, lo, hi, [&](int w) __attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2"))) {
        const std::size_t x0 = 64 * static_cast<std::size_t>(w);
        bounds |= ExpandStoreOf(cells[w], stored[w], values + j, bounded + j, toValues + x0, toBounded + x0, candidate,
                                lower, row + x0, marks + x0, exact, bound, passing + w);
        j += static_cast<std::size_t>(__builtin_popcountll(cells[w]));
    });
    *anyBound = bounds != 0;
    return j;
}

#undef TREMOVA_WORDS
#undef TREMOVA_EXPANDS

// Sum of popcounts over words lo .. hi - 1; an empty range gives 0.
__attribute__((target("avx512f,popcnt"))) int CellCountWide(const std::uint64_t* cells, int lo, int hi)
{
    int count = 0;
    for (int w = lo; w < hi; ++w) {
        count += __builtin_popcountll(cells[w]);
    }
    return count;
}

__attribute__((target("avx512f"))) int OpenCellsWide(const std::uint64_t* cells, const std::uint64_t* scored,
                                                     const std::uint64_t* known, int x0, int x1)
{
    int count = 0;
    // Splits x0 .. x1 - 1 at word edges. For x0 = 60, x1 = 70: word 0 takes bits 60 .. 63 (mask
    // 0xF << 60), then word 1 takes bits 0 .. 5 (mask 0x3F).
    for (int x = x0; x < x1;) {
        const int w = x / 64;
        const int end = x1 < 64 * (w + 1) ? x1 : 64 * (w + 1);
        const int n = end - x;
        // n reaches 64 only when a full word from bit 0 is covered; shifting 1 by 64 would be
        // undefined.
        const std::uint64_t mask = (n >= 64 ? ~0ull : (1ull << n) - 1) << (x % 64);
        count += __builtin_popcountll(cells[w] & ~scored[w] & ~known[w] & mask);
        x = end;
    }
    return count;
}

#else

// Off x86 every function writes nothing and returns zero or the out pointer it was given.
void MarkedWordsWide(const std::uint8_t*, int, std::uint64_t*) {}
std::uint64_t PassWordWide(const float*, int, float, bool) { return 0; }
std::uint64_t PassWordWide(const std::uint32_t*, int, std::uint32_t, bool) { return 0; }
void PassWordsWide(const float*, int, const std::uint64_t*, float, bool, std::uint64_t*) {}
void PassWordsWide(const std::uint32_t*, int, const std::uint64_t*, std::uint32_t, bool, std::uint64_t*) {}
CellPosition* AppendPositionsWide(std::uint64_t, int, int, CellPosition* out) { return out; }
CellPosition* AppendPositionsWide(const std::uint64_t*, int, int, int, CellPosition* out) { return out; }
std::size_t ExpandWordsWide(const std::uint64_t*, int, int, const float*, const std::uint8_t*, float*, std::uint8_t*,
                            float, bool, std::uint64_t*)
{
    return 0;
}
std::size_t ExpandWordsWide(const std::uint64_t*, int, int, const std::uint32_t*, const std::uint8_t*, std::uint32_t*,
                            std::uint8_t*, std::uint32_t, bool, std::uint64_t*)
{
    return 0;
}
std::size_t ExpandStoreWordsWide(const std::uint64_t*, const std::uint64_t*, int, int, const float*, const std::uint8_t*,
                                 float*, std::uint8_t*, float, bool, std::uint64_t*, float*, std::uint8_t*, std::uint8_t,
                                 std::uint8_t, bool*)
{
    return 0;
}
int CellCountWide(const std::uint64_t*, int, int) { return 0; }
int OpenCellsWide(const std::uint64_t*, const std::uint64_t*, const std::uint64_t*, int, int) { return 0; }

#endif

}  // namespace tremova
