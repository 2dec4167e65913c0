// Stores of a score matrix's cells through AVX-512 masked stores and its rows' fills, compiled for that level.
#include "ScoreMatrix.h"

#include "Intrinsics.h"
#include "PackedFlags.h"

#include <algorithm>

namespace tremova {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Writes the cells set in the 64-bit mask `cells`, whose values and flags are indexed by cell
// position and not packed. Each such cell gets its value and a mark: kBounds where its `bounded`
// byte is nonzero, kExact otherwise. Cells outside the mask are neither read nor written.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline bool
StoreWord(float* row, std::uint8_t* marks, std::uint64_t cells, const float* values, const std::uint8_t* bounded)
{
    // The zero-masked load leaves the flags of cells outside `cells` at zero, so `bounds` can only
    // hold bits of stored cells.
    const __m512i flags = _mm512_maskz_loadu_epi8(cells, bounded);
    const __mmask64 bounds = _mm512_test_epi8_mask(flags, flags);
    const __m512i mark = _mm512_mask_blend_epi8(bounds, _mm512_set1_epi8(static_cast<char>(ScoreMatrix<float>::kExact)),
                                                _mm512_set1_epi8(static_cast<char>(ScoreMatrix<float>::kBounds)));
    _mm512_mask_storeu_epi8(marks, cells, mark);
    // The values are copied in four quarters of sixteen floats, one mask bit per lane. For
    // example, bits 16..31 of `cells` select row[16..31].
    for (int q = 0; q < 4; ++q) {
        const auto take = static_cast<__mmask16>(cells >> (16 * q));
        // An empty quarter is skipped, so its floats are neither loaded nor stored.
        if (take != 0) {
            _mm512_mask_storeu_ps(row + 16 * q, take, _mm512_maskz_loadu_ps(take, values + 16 * q));
        }
    }
    // True when at least one stored cell was marked kBounds.
    return bounds != 0;
}

}  // namespace

__attribute__((target("avx512f,avx512bw"))) bool StoreCellsWide(float* row, std::uint8_t* marks, std::uint64_t cells,
                                                                 const float* values, const std::uint8_t* bounded)
{
    return StoreWord(row, marks, cells, values, bounded);
}

// Runs StoreWord for each word that ForEachHeldWord yields in [lo, hi). Word w covers cells 64*w
// .. 64*w + 63 of the row, marks, values and flags alike.
__attribute__((target("avx512f,avx512bw"))) bool StoreCellsWordsWide(float* row, std::uint8_t* marks,
                                                                      const std::uint64_t* cells, int lo, int hi,
                                                                      const float* values, const std::uint8_t* bounded)
{
    bool any = false;
    ForEachHeldWord(cells, lo, hi, [&](int w) __attribute__((target("avx512f,avx512bw"))) {
        const std::size_t x0 = 64 * static_cast<std::size_t>(w);
        // Returns true when any word stored a bounded cell.
        any |= StoreWord(row + x0, marks + x0, cells[w], values + x0, bounded + x0);
    });
    return any;
}

namespace {

// A word's cells: the flags' bits, packed, go to their cells' bits through a bit deposit; the values are
// expanded sixteen lanes at a time, every quarter, empty or not: branches would follow the cells' pattern,
// which they could not guess. Scores and counts alike move as 32-bit patterns.
__attribute__((target("avx512f,avx512bw,popcnt,bmi2"), always_inline)) inline std::uint64_t
StorePackedWord(std::uint32_t* row, std::uint8_t* marks, std::uint64_t cells, const std::uint32_t* values,
                const std::uint8_t* bounded)
{
    static_assert(ScoreMatrix<float>::kExact == ScoreMatrix<std::uint32_t>::kExact &&
                      ScoreMatrix<float>::kBounds == ScoreMatrix<std::uint32_t>::kBounds,
                  "one set of marks");
    // The result has one bit per cell position, set for each held cell whose packed flag marks it
    // bounded.
    const std::uint64_t flags = FlagsOfPacked(cells, bounded);
    const __mmask64 bounds = _cvtu64_mask64(flags);
    _mm512_mask_storeu_epi8(marks, cells,
                            _mm512_mask_blend_epi8(bounds, _mm512_set1_epi8(static_cast<char>(ScoreMatrix<float>::kExact)),
                                                   _mm512_set1_epi8(static_cast<char>(ScoreMatrix<float>::kBounds))));
    for (int q = 0; q < 4; ++q) {
        const auto take = static_cast<__mmask16>(cells >> (16 * q));
        // The expand load reads popcount(take) consecutive values and places them in the set
        // lanes. For example, take = 0b1011 reads three values into lanes 0, 1 and 3. The pointer
        // then advances by three.
        _mm512_mask_storeu_epi32(row + 16 * q, take, _mm512_maskz_expandloadu_epi32(take, values));
        values += __builtin_popcount(take);
    }
    // Callers OR these flag words together to learn whether any stored cell was bounded.
    return flags;
}

// `values` and `bounded` are packed, with one entry per held cell in word order, and `j` counts
// the entries used so far. Returns that count. When no word is held it returns 0 and sets
// *anyBound to false.
__attribute__((target("avx512f,avx512bw,popcnt,bmi2"), always_inline)) inline std::size_t
StorePackedWords(std::uint32_t* row, std::uint8_t* marks, const std::uint64_t* cells, int lo, int hi,
                 const std::uint32_t* values, const std::uint8_t* bounded, bool* anyBound)
{
    std::size_t j = 0;
    std::uint64_t bounds = 0;
    ForEachHeldWord(cells, lo, hi, [&](int w) __attribute__((target("avx512f,avx512bw,popcnt,bmi2"))) {
        const std::size_t x0 = 64 * static_cast<std::size_t>(w);
        // Word w reads its packed entries starting at j but writes the cells of its own 64-cell
        // range.
        bounds |= StorePackedWord(row + x0, marks + x0, cells[w], values + j, bounded + j);
        j += static_cast<std::size_t>(__builtin_popcountll(cells[w]));
    });
    *anyBound = bounds != 0;
    return j;
}

}  // namespace

__attribute__((target("avx512f,avx512bw,popcnt,bmi2"))) std::size_t
StorePackedWide(float* row, std::uint8_t* marks, const std::uint64_t* cells, int lo, int hi, const float* values,
                const std::uint8_t* bounded, bool* anyBound)
{
    // Float scores pass through the 32-bit path as raw bit patterns, which are copied without
    // conversion.
    static_assert(sizeof(float) == sizeof(std::uint32_t), "scores move as 32-bit patterns");
    return StorePackedWords(reinterpret_cast<std::uint32_t*>(row), marks, cells, lo, hi,
                            reinterpret_cast<const std::uint32_t*>(values), bounded, anyBound);
}

__attribute__((target("avx512f,avx512bw,popcnt,bmi2"))) std::size_t
StorePackedWide(std::uint32_t* row, std::uint8_t* marks, const std::uint64_t* cells, int lo, int hi,
                const std::uint32_t* values, const std::uint8_t* bounded, bool* anyBound)
{
    return StorePackedWords(row, marks, cells, lo, hi, values, bounded, anyBound);
}

// Returns a bit mask over the first n cells, at most 64, of the cells marked kBounds whose value
// is <= floor when `lower` is set and >= floor otherwise.
__attribute__((target("avx512f,avx512bw"))) std::uint64_t BoundsPassingWide(const float* row, const std::uint8_t* marks,
                                                                            int n, float floor, bool lower)
{
    // For example, n = 20 gives 0xFFFFF. The n >= 64 case avoids a shift by 64.
    const __mmask64 lanes = n >= 64 ? ~0ull : (1ull << n) - 1ull;
    const __m512i mark = _mm512_maskz_loadu_epi8(lanes, marks);
    const std::uint64_t bounds =
        _mm512_mask_cmpeq_epi8_mask(lanes, mark, _mm512_set1_epi8(static_cast<char>(ScoreMatrix<float>::kBounds)));
    const __m512 least = _mm512_set1_ps(floor);
    std::uint64_t passing = 0;
    for (int q = 0; q < 4; ++q) {
        const auto take = static_cast<__mmask16>(bounds >> (16 * q));
        if (take != 0) {
            const __m512 v = _mm512_maskz_loadu_ps(take, row + 16 * q);
            // Both comparisons are ordered, so a NaN value never passes.
            const __mmask16 passes = lower ? _mm512_mask_cmp_ps_mask(take, v, least, _CMP_LE_OQ)
                                           : _mm512_mask_cmp_ps_mask(take, v, least, _CMP_GE_OQ);
            passing |= static_cast<std::uint64_t>(passes) << (16 * q);
        }
    }
    return passing;
}

// The string store writes whole lines without reading them first, which sixteen- or sixty-four-byte
// stores of lines past the caches do.
void FillRowWide(float* row, int n, float value)
{
    unsigned bits;
    // The float's bit pattern is what `rep stosl` stores, four bytes at a time.
    __builtin_memcpy(&bits, &value, sizeof bits);
    std::size_t count = static_cast<std::size_t>(n);
    // The "+D" and "+c" operands tell the compiler that the instruction advances `row` and uses up
    // `count`. A count of zero writes nothing.
    asm volatile("rep stosl" : "+D"(row), "+c"(count) : "a"(bits) : "memory");
}

#else

// Without x86 the row is filled portably, and each wide store below returns false or 0 and writes
// nothing.
void FillRowWide(float* row, int n, float value) { std::fill_n(row, n, value); }
bool StoreCellsWide(float*, std::uint8_t*, std::uint64_t, const float*, const std::uint8_t*) { return false; }
bool StoreCellsWordsWide(float*, std::uint8_t*, const std::uint64_t*, int, int, const float*, const std::uint8_t*)
{
    return false;
}
std::size_t StorePackedWide(float*, std::uint8_t*, const std::uint64_t*, int, int, const float*, const std::uint8_t*, bool*)
{
    return 0;
}
std::size_t StorePackedWide(std::uint32_t*, std::uint8_t*, const std::uint64_t*, int, int, const std::uint32_t*,
                            const std::uint8_t*, bool*)
{
    return 0;
}
std::uint64_t BoundsPassingWide(const float*, const std::uint8_t*, int, float, bool) { return 0; }

#endif

}  // namespace tremova
