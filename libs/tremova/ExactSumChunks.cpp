// The chunk sums of the exact-sum bounds: each image row's bytes loaded once per byte shift, the 4-byte
// groups' offsets taken from them by lane shifts instead of a load each.
#include "ExactSumChunks.h"

#include "VectorLevel.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "Intrinsics.h"

namespace tremova {

#if defined(__x86_64__) || defined(__i386__)

namespace {

constexpr int kShifts = 4;   // byte shifts s: lane j of shift s's products belongs to window 4 j + s
constexpr int kChunk = 64;   // windows of a chunk
constexpr int kVectors = 3;  // a row's bytes s .. s + 191 from the corner hold every group of 32

// The lane shifts of 32 groups that load their bytes instead (see GroupProducts), and the bytes from the
// corner those loads reach: the last loaded group's 64 from shift 3.
constexpr bool LoadedLane(int lane) { return lane % 4 == 2; }
constexpr int kLoadedReach = kShifts - 1 + 4 * 30 + 64;
static_assert(LoadedLane(30 % 16) && !LoadedLane(31 % 16), "group 30 is the last loaded");

// Whether the loads stay before `available`: then they read only what the masked row loads take.
constexpr bool FullRows(int available) { return available >= kLoadedReach; }

#define TREMOVA_CHUNK_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni")))

// The product terms of template groups G .. groups - 1 against one image row: group g's four t - 128,
// broadcast, meet the row's bytes 4 g + s .. 4 g + s + 63, which are 32-bit lanes g .. g + 15 of the
// row's vectors loaded from s (a lane shift of two neighbouring vectors).
// Groups take turns over N sets of sums (dot[G % N]), so 4 N chains of products are in flight: one chain
// of four would wait on the instruction's latency.
// kLoads: the row can be read as far as the loads reach (FullRows), so four lane shifts in sixteen load their
// bytes instead, the loads taking work off the shuffles, which are busier than the products.
// kPaired (N = 2): groups 2 m and 2 m + 1 share the lane shift by 2 m, the odd group's sums holding window
// 4 j + s in lane j + 1 (see ExactPairedChunkSums).
template <int G, int N, bool kLoads, bool kPaired>
TREMOVA_CHUNK_TARGET __attribute__((always_inline)) inline void
GroupProducts(__m512i (&dot)[N][kShifts], const __m512i (&bytes)[kShifts][kVectors], const std::int32_t* t,
              const unsigned char* row)
{
    static_assert(!kPaired || (N % 2 == 0 && !kLoads), "paired groups take turns over even and odd sets of sums");
    constexpr int shift = kPaired ? G - G % 2 : G;
    constexpr int q = shift / 16;
    constexpr int lane = shift % 16;
    __m512i (&d)[kShifts] = dot[G % N];
    const __m512i b = _mm512_set1_epi32(t[G]);
#pragma GCC unroll 4
    for (int s = 0; s < kShifts; ++s) {
        if constexpr (lane == 0) {
            d[s] = _mm512_dpbusd_epi32(d[s], bytes[s][q], b);  // a shift by no lanes is the vector itself
        } else if constexpr (kLoads && LoadedLane(lane)) {
            d[s] = _mm512_dpbusd_epi32(d[s], _mm512_loadu_si512(row + s + 4 * G), b);
        } else {
            d[s] = _mm512_dpbusd_epi32(d[s], _mm512_alignr_epi32(bytes[s][q + 1], bytes[s][q], lane), b);
        }
    }
}

template <int N, bool kLoads, bool kPaired, int... G>
TREMOVA_CHUNK_TARGET __attribute__((always_inline)) inline void
RowProducts(__m512i (&dot)[N][kShifts], const __m512i (&bytes)[kShifts][kVectors], const std::int32_t* t,
            const unsigned char* row, std::integer_sequence<int, G...>)
{
    (GroupProducts<G, N, kLoads, kPaired>(dot, bytes, t, row), ...);
}

// products[k], sums[k] and squares[k] of the windows d = offsets[k] (increasing, below 64), window 4 j + s
// being lane j of totals[s] and the box sums' [d], sixteen windows at a time: one by one, each window's loads
// from the totals just stored would wait on the stores. Reads no box sum past the last window's.
TREMOVA_CHUNK_TARGET __attribute__((always_inline)) inline void
StoreWindows(const __m512i (&totals)[kShifts], const std::uint32_t* boxSums, const std::uint32_t* boxSquares,
             const std::uint8_t* offsets, int count, std::int64_t* products, std::int64_t* sums, std::int64_t* squares)
{
    if (count <= 0) {
        return;
    }
    const int span = offsets[count - 1] + 1;
    __m512i boxS[4];
    __m512i boxQ[4];
#pragma GCC unroll 4
    for (int v = 0; v < 4; ++v) {
        const int left = span - 16 * v;
        const auto take = left >= 16 ? static_cast<__mmask16>(0xffff)
                                     : (left <= 0 ? static_cast<__mmask16>(0) : static_cast<__mmask16>((1u << left) - 1u));
        boxS[v] = _mm512_maskz_loadu_epi32(take, boxSums + 16 * v);
        boxQ[v] = _mm512_maskz_loadu_epi32(take, boxSquares + 16 * v);
    }
    const __m512i three = _mm512_set1_epi32(3);
    const __m512i half = _mm512_set1_epi32(32);
    for (int k = 0; k < count; k += 16) {
        const int n = std::min(16, count - k);
        const auto take = n >= 16 ? static_cast<__mmask16>(0xffff) : static_cast<__mmask16>((1u << n) - 1u);
        const __m512i d = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(take, offsets + k));
        const __m512i j = _mm512_srli_epi32(d, 2);
        const __m512i s = _mm512_and_si512(d, three);
        __m512i p = _mm512_permutexvar_epi32(j, totals[0]);
        p = _mm512_mask_permutexvar_epi32(p, _mm512_cmpeq_epi32_mask(s, _mm512_set1_epi32(1)), j, totals[1]);
        p = _mm512_mask_permutexvar_epi32(p, _mm512_cmpeq_epi32_mask(s, _mm512_set1_epi32(2)), j, totals[2]);
        p = _mm512_mask_permutexvar_epi32(p, _mm512_cmpeq_epi32_mask(s, three), j, totals[3]);
        const __mmask16 upper = _mm512_cmpge_epi32_mask(d, half);
        const __m512i sum = _mm512_mask_blend_epi32(upper, _mm512_permutex2var_epi32(boxS[0], d, boxS[1]),
                                                    _mm512_permutex2var_epi32(boxS[2], d, boxS[3]));
        const __m512i square = _mm512_mask_blend_epi32(upper, _mm512_permutex2var_epi32(boxQ[0], d, boxQ[1]),
                                                       _mm512_permutex2var_epi32(boxQ[2], d, boxQ[3]));
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h) {
            const auto part = static_cast<__mmask8>(take >> (8 * h));
            const __m512i p64 = _mm512_cvtepi32_epi64(h ? _mm512_extracti64x4_epi64(p, 1) : _mm512_castsi512_si256(p));
            const __m512i s64 = _mm512_cvtepu32_epi64(h ? _mm512_extracti64x4_epi64(sum, 1) : _mm512_castsi512_si256(sum));
            const __m512i q64 =
                _mm512_cvtepu32_epi64(h ? _mm512_extracti64x4_epi64(square, 1) : _mm512_castsi512_si256(square));
            _mm512_mask_storeu_epi64(products + k + 8 * h, part, _mm512_add_epi64(p64, _mm512_slli_epi64(s64, 7)));
            _mm512_mask_storeu_epi64(sums + k + 8 * h, part, s64);
            _mm512_mask_storeu_epi64(squares + k + 8 * h, part, q64);
        }
    }
}

// totals with the sum of tail's lanes added into lane `last` alone: a window the tail products took.
TREMOVA_CHUNK_TARGET __attribute__((always_inline)) inline __m512i AddTail(__m512i totals, __m512i tail, __mmask16 last)
{
    return _mm512_mask_add_epi32(totals, last, totals, _mm512_set1_epi32(_mm512_reduce_add_epi32(tail)));
}

// kMasked: the row ends within the bytes the groups reach. kColumns: S and Q from the chunk's column
// sums, else from the box sums. kGroups: the template rows' groups, padded (ChunkGroups). kLoads: see
// GroupProducts (FullRows). kTail (paired): windows 60 .. 63 too, whole, so the paired groups take every
// window of the chunk: the odd groups' terms that fall past lane 15, group 2 m + 1's against the row's
// lane 16 + 2 m, are lanes 2 m of the shift's second vector against t[2 m + 1] there, a product a shift a
// row, summed across once a chunk.
template <bool kMasked, bool kColumns, int kGroups, bool kLoads = false, bool kPaired = false, bool kTail = false>
TREMOVA_CHUNK_TARGET void ChunkKernel(const unsigned char* corner, std::ptrdiff_t stride, int w, int h,
                                      const std::int32_t* templ, int available, const std::uint32_t* boxSums,
                                      const std::uint32_t* boxSquares, const std::uint8_t* offsets, int count,
                                      std::int64_t* products, std::int64_t* sums, std::int64_t* squares)
{
    // Shift s reads the bytes s + o for o < 4 (kGroups - 1) + 64, and never `available` or past it.
    // The tail's 32 groups take two passes of 16 over the rows, the second from byte 64: one pass's shift
    // vectors, sums and tail all stay in registers.
    constexpr int kPasses = kTail && kGroups > 16 ? 2 : 1;
    constexpr int kPassGroups = kGroups / kPasses;
    constexpr bool kWide = kPassGroups > 16;
    __mmask64 masks[kShifts][kVectors];
    for (int s = 0; s < kShifts; ++s) {
        const int limit = std::min(4 * kGroups + 60, available - s);
        for (int v = 0; v < kVectors; ++v) {
            const int left = limit - 64 * v;
            masks[s][v] = left >= 64 ? ~0ull : (left <= 0 ? 0ull : (1ull << left) - 1ull);
        }
    }
    // The sums stay in registers only where every loop over them unrolls: else each row stores them. The
    // widest rows without column sums keep sixteen chains in flight, where eight leave the products waiting
    // (3% of the chunk at 128 pixels); the others' registers hold only eight.
    constexpr int kSums = kGroups >= 32 && !kColumns ? 4 : 2;
    __m512i dot[kSums][kShifts];
#pragma GCC unroll 4
    for (int s = 0; s < kShifts; ++s) {
#pragma GCC unroll 4
        for (int c = 0; c < kSums; ++c) {
            dot[c][s] = _mm512_setzero_si512();
        }
    }
    static_assert(!kTail || (kPaired && !kColumns), "the tail adds the paired groups' last windows");
    __m512i tail[kShifts];
    constexpr auto kOddLanes = static_cast<__mmask16>(kPassGroups >= 16 ? 0x5555 : 0x0055);
    if constexpr (kTail) {
#pragma GCC unroll 4
        for (int s = 0; s < kShifts; ++s) {
            tail[s] = _mm512_setzero_si512();
        }
    }
    const int span = std::min(available, kChunk + w - 1);
    const int spanVectors = kColumns ? (span + 15) / 16 : 0;
    alignas(64) std::uint32_t columns[kChunk + 256];
    alignas(64) std::uint32_t columnSquares[kChunk + 256];
    __m512i columnSums[12];  // 16 columns each: the span is at most 64 + 127 columns
    __m512i columnSqs[12];
    for (int v = 0; v < spanVectors; ++v) {
        columnSums[v] = _mm512_setzero_si512();
        columnSqs[v] = _mm512_setzero_si512();
    }
#pragma GCC unroll 2
    for (int pass = 0; pass < kPasses; ++pass) {
        for (int r = 0; r < h; ++r) {
            const unsigned char* row = corner + static_cast<std::ptrdiff_t>(r) * stride + 64 * pass;
            const std::int32_t* t = templ + static_cast<std::ptrdiff_t>(r) * kGroups + kPassGroups * pass;
            __m512i bytes[kShifts][kVectors];
            for (int s = 0; s < kShifts; ++s) {
                bytes[s][0] = kMasked || pass > 0 ? _mm512_maskz_loadu_epi8(masks[s][pass], row + s) : _mm512_loadu_si512(row + s);
                bytes[s][1] = _mm512_maskz_loadu_epi8(masks[s][pass + 1], row + s + 64);
                bytes[s][2] = kWide ? _mm512_maskz_loadu_epi8(masks[s][2], row + s + 128) : _mm512_setzero_si512();
            }
            RowProducts<kSums, kLoads, kPaired>(dot, bytes, t, row, std::make_integer_sequence<int, kPassGroups>());
            if constexpr (kTail && kPasses == 1) {
                const __m512i odd = _mm512_maskz_loadu_epi32(kOddLanes, t + 1);  // t[2 m + 1] in lane 2 m
#pragma GCC unroll 4
                for (int s = 0; s < kShifts; ++s) {
                    tail[s] = _mm512_dpbusd_epi32(tail[s], bytes[s][1], odd);
                }
            } else if (kTail && pass == 0) {
                // Both passes' tails in one product: the second's groups 17 + 2 m against the row's lane 32 + 2 m
                // take the odd lanes 2 m + 1, loaded from byte 124 into the first's vector.
                const __m512i odd = _mm512_mask_loadu_epi32(_mm512_maskz_loadu_epi32(0x5555, t + 1), 0xaaaa, t + 16);
#pragma GCC unroll 4
                for (int s = 0; s < kShifts; ++s) {
                    const __mmask64 high = (masks[s][2] << 4) & 0xf0f0f0f0f0f0f0f0ull;
                    tail[s] = _mm512_dpbusd_epi32(tail[s], _mm512_mask_loadu_epi8(bytes[s][1], high, row + s + 124), odd);
                }
            }
            for (int v = 0; v < spanVectors; ++v) {
                const int left = span - 16 * v;
                const __mmask16 take = left >= 16 ? static_cast<__mmask16>(0xffff) : static_cast<__mmask16>((1u << left) - 1u);
                const __m512i i = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(take, row + 16 * v));
                columnSums[v] = _mm512_add_epi32(columnSums[v], i);
                columnSqs[v] = _mm512_add_epi32(columnSqs[v], _mm512_mullo_epi32(i, i));
            }
        }
    }
    for (int v = 0; v < spanVectors; ++v) {
        _mm512_store_si512(columns + 16 * v, columnSums[v]);
        _mm512_store_si512(columnSquares + 16 * v, columnSqs[v]);
    }
    __m512i totals[kShifts];
#pragma GCC unroll 4
    for (int s = 0; s < kShifts; ++s) {
        if constexpr (kPaired) {
            __m512i even = dot[0][s];
            __m512i odd = dot[1][s];
#pragma GCC unroll 4
            for (int c = 2; c < kSums; c += 2) {
                even = _mm512_add_epi32(even, dot[c][s]);
                odd = _mm512_add_epi32(odd, dot[c + 1][s]);
            }
            totals[s] = _mm512_add_epi32(even, _mm512_alignr_epi32(_mm512_setzero_si512(), odd, 1));
            if constexpr (kTail) {
                totals[s] = AddTail(totals[s], tail[s], static_cast<__mmask16>(0x8000));
            }
        } else {
            totals[s] = dot[0][s];
#pragma GCC unroll 4
            for (int c = 1; c < kSums; ++c) {
                totals[s] = _mm512_add_epi32(totals[s], dot[c][s]);
            }
        }
    }
    // P = sum (t - 128) i + 128 S, window d's sum in lane d / 4 of shift d % 4.
    if (!kColumns) {
        StoreWindows(totals, boxSums, boxSquares, offsets, count, products, sums, squares);
        return;
    }
    alignas(64) std::int32_t lanes[kShifts][16];
#pragma GCC unroll 4
    for (int s = 0; s < kShifts; ++s) {
        _mm512_store_si512(lanes[s], totals[s]);
    }
    // The windows' S and Q slid along the columns up to the last window asked for.
    std::uint32_t windowSums[kChunk];
    std::uint32_t windowSquares[kChunk];
    std::uint32_t sum = 0;
    std::uint32_t square = 0;
    for (int c = 0; c < w; ++c) {
        sum += columns[c];
        square += columnSquares[c];
    }
    const int last = count > 0 ? offsets[count - 1] : -1;
    for (int d = 0; d <= last; ++d) {
        if (d > 0) {
            sum += columns[d - 1 + w] - columns[d - 1];
            square += columnSquares[d - 1 + w] - columnSquares[d - 1];
        }
        windowSums[d] = sum;
        windowSquares[d] = square;
    }
    for (int k = 0; k < count; ++k) {
        const int d = offsets[k];
        products[k] = static_cast<std::int64_t>(lanes[d % kShifts][d / kShifts]) + 128 * static_cast<std::int64_t>(windowSums[d]);
        sums[k] = windowSums[d];
        squares[k] = windowSquares[d];
    }
}

// The half chunk: kHalfChunk windows, two template rows a pass. The dwords of image rows r and r + 1 loaded
// from s interleave, row r in the even lanes and row r + 1 in the odd ones, so one 512-bit product takes
// group g of both rows: lanes 2 j and 2 j + 1 belong to window 4 j + s, and group g's bytes are lanes
// 2 g .. 2 g + 15 of the interleaved vectors (a lane shift of two neighbours, as in the whole chunk). The
// shuffles bound the pass, so groups 2 m and 2 m + 1 share the shift by 2 m dwords, the odd group adding into
// sums of its own that hold window 4 j + s in lanes 2 j + 2 and 2 j + 3; the totals move them down once. So
// lanes 14 and 15 hold no whole window: 28 windows for 32 (photo 640 x 480 t32, 5 and -5, 2-9% faster).
// 256-bit vectors, one row a pass, cost as much here as the whole chunk's 512-bit ones. S and Q from the box
// sums.
template <int G, int kInterleaved>
TREMOVA_CHUNK_TARGET __attribute__((always_inline)) inline void
PairGroupProducts(__m512i (&dot)[2][kShifts], const __m512i (&pairs)[kShifts][kInterleaved], const std::int32_t* first,
                  const std::int32_t* second)
{
    constexpr int shift = G - G % 2;
    constexpr int q = shift / 8;
    constexpr int lane = 2 * (shift % 8);
    __m512i (&d)[kShifts] = dot[G % 2];
    const __m512i b = _mm512_mask_set1_epi32(_mm512_set1_epi32(first[G]), static_cast<__mmask16>(0xaaaa), second[G]);
#pragma GCC unroll 4
    for (int s = 0; s < kShifts; ++s) {
        if constexpr (lane == 0) {
            d[s] = _mm512_dpbusd_epi32(d[s], pairs[s][q], b);
        } else {
            d[s] = _mm512_dpbusd_epi32(d[s], _mm512_alignr_epi32(pairs[s][q + 1], pairs[s][q], lane), b);
        }
    }
}

template <int kInterleaved, int... G>
TREMOVA_CHUNK_TARGET __attribute__((always_inline)) inline void
PairRowProducts(__m512i (&dot)[2][kShifts], const __m512i (&pairs)[kShifts][kInterleaved], const std::int32_t* first,
                const std::int32_t* second, std::integer_sequence<int, G...>)
{
    (PairGroupProducts<G, kInterleaved>(dot, pairs, first, second), ...);
}

constexpr int HalfDwords(int groups) { return groups + 7; }  // a shift's dwords: 8 windows' lanes and the groups
constexpr int HalfRowVectors(int groups) { return (HalfDwords(groups) + 15) / 16; }

// Rows row and next (null: zeros) with template rows first and second.
template <int kGroups>
TREMOVA_CHUNK_TARGET __attribute__((always_inline)) inline void
PairPass(__m512i (&dot)[2][kShifts], const __mmask64 (&masks)[kShifts][HalfRowVectors(kGroups)],
         const unsigned char* row, const unsigned char* next, const std::int32_t* first, const std::int32_t* second)
{
    constexpr int kRowVectors = HalfRowVectors(kGroups);
    constexpr int kInterleaved = (HalfDwords(kGroups) + 7) / 8;
    const __m512i low = _mm512_set_epi32(23, 7, 22, 6, 21, 5, 20, 4, 19, 3, 18, 2, 17, 1, 16, 0);
    const __m512i high = _mm512_add_epi32(low, _mm512_set1_epi32(8));
    __m512i pairs[kShifts][kInterleaved];
#pragma GCC unroll 4
    for (int s = 0; s < kShifts; ++s) {
#pragma GCC unroll 4
        for (int v = 0; v < kRowVectors; ++v) {
            const __m512i a = _mm512_maskz_loadu_epi8(masks[s][v], row + s + 64 * v);
            const __m512i b = next ? _mm512_maskz_loadu_epi8(masks[s][v], next + s + 64 * v) : _mm512_setzero_si512();
            pairs[s][2 * v] = _mm512_permutex2var_epi32(a, low, b);
            if (2 * v + 1 < kInterleaved) {
                pairs[s][2 * v + 1] = _mm512_permutex2var_epi32(a, high, b);
            }
        }
    }
    PairRowProducts(dot, pairs, first, second, std::make_integer_sequence<int, kGroups>());
}

// The tailed half chunk's windows (32 groups): 28 .. 31 too. Their odd groups' terms fall past the shifted
// vectors; group 2 m + 1's dword of window 28 + s is the row's at byte s + 32 + 8 m, so one product takes
// sixteen of them, row r's in the even lanes and row r + 1's in the odd ones, and the loads reach byte
// kTailedHalfReach - 1 at most.
constexpr int kTailedHalfChunk = 32;
constexpr int kTailedHalfReach = kShifts - 1 + 28 + 4 * 32;

TREMOVA_CHUNK_TARGET __attribute__((always_inline)) inline void
PairTail(__m512i (&tail)[kShifts], const unsigned char* row, const unsigned char* next, const std::int32_t* first,
         const std::int32_t* second)
{
#pragma GCC unroll 2
    for (int v = 0; v < 2; ++v) {
        const __m512i words = _mm512_mask_loadu_epi32(_mm512_maskz_loadu_epi32(0x5555, first + 16 * v + 1), 0xaaaa,
                                                      second + 16 * v);
#pragma GCC unroll 4
        for (int s = 0; s < kShifts; ++s) {
            const __m512i own = _mm512_maskz_loadu_epi32(0x5555, row + s + 32 + 64 * v);
            const __m512i both = next ? _mm512_mask_loadu_epi32(own, 0xaaaa, next + s + 28 + 64 * v) : own;
            tail[s] = _mm512_dpbusd_epi32(tail[s], both, words);
        }
    }
}

template <int kGroups, bool kTail = false>
TREMOVA_CHUNK_TARGET void HalfChunkKernel(const unsigned char* corner, std::ptrdiff_t stride, int h,
                                          const std::int32_t* templ, int available, const std::uint32_t* boxSums,
                                          const std::uint32_t* boxSquares, const std::uint8_t* offsets, int count,
                                          std::int64_t* products, std::int64_t* sums, std::int64_t* squares)
{
    // Shift s reads the dwords 0 .. kDwords - 1 from s, and never `available` or past it.
    constexpr int kDwords = HalfDwords(kGroups);
    constexpr int kRowVectors = HalfRowVectors(kGroups);
    __mmask64 masks[kShifts][kRowVectors];
    for (int s = 0; s < kShifts; ++s) {
        const int limit = std::min(4 * kDwords, available - s);
        for (int v = 0; v < kRowVectors; ++v) {
            const int left = limit - 64 * v;
            masks[s][v] = left >= 64 ? ~0ull : (left <= 0 ? 0ull : (1ull << left) - 1ull);
        }
    }
    static_assert(!kTail || kGroups == 32, "the tail takes the odd groups of 32");
    const std::int32_t zeros[kGroups] = {};
    __m512i dot[2][kShifts];
    __m512i tail[kShifts];
    for (int s = 0; s < kShifts; ++s) {
        dot[0][s] = _mm512_setzero_si512();
        dot[1][s] = _mm512_setzero_si512();
        tail[s] = _mm512_setzero_si512();
    }
    int r = 0;
    for (; r + 1 < h; r += 2) {
        const unsigned char* row = corner + static_cast<std::ptrdiff_t>(r) * stride;
        const std::int32_t* first = templ + static_cast<std::ptrdiff_t>(r) * kGroups;
        PairPass<kGroups>(dot, masks, row, row + stride, first, first + kGroups);
        if constexpr (kTail) {
            PairTail(tail, row, row + stride, first, first + kGroups);
        }
    }
    if (r < h) {
        // An odd last row pairs with zeros.
        const unsigned char* row = corner + static_cast<std::ptrdiff_t>(r) * stride;
        const std::int32_t* first = templ + static_cast<std::ptrdiff_t>(r) * kGroups;
        PairPass<kGroups>(dot, masks, row, nullptr, first, zeros);
        if constexpr (kTail) {
            PairTail(tail, row, nullptr, first, zeros);
        }
    }
    // Window 4 j + s: lanes 2 j and 2 j + 1 of shift s, added into lane j.
    const __m512i evens = _mm512_set_epi32(14, 12, 10, 8, 6, 4, 2, 0, 14, 12, 10, 8, 6, 4, 2, 0);
    __m512i totals[kShifts];
#pragma GCC unroll 4
    for (int s = 0; s < kShifts; ++s) {
        const __m512i pairs = _mm512_add_epi32(dot[0][s], _mm512_alignr_epi32(_mm512_setzero_si512(), dot[1][s], 2));
        totals[s] = _mm512_permutexvar_epi32(evens, _mm512_add_epi32(pairs, _mm512_srli_epi64(pairs, 32)));
        if constexpr (kTail) {
            totals[s] = AddTail(totals[s], tail[s], static_cast<__mmask16>(0x80));
        }
    }
    StoreWindows(totals, boxSums, boxSquares, offsets, count, products, sums, squares);
}

// The quarter chunk: 16 windows in one vector, lane j window j, group g's four bytes of it (j + 4 g ..
// j + 4 g + 3) permuted out of a load, where the whole chunk's shifted loads and lane shifts would take four
// times the work for the windows asked for. Groups 8 m .. 8 m + 7 take the load from byte 32 m, so eight
// index vectors serve them all. A sum per group, up to eight: the products of one row would wait on each
// other's latency in fewer. S and Q from the box sums.
#define TREMOVA_QUARTER_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni,avx512vbmi")))

constexpr int kQuarterIndices = 8;

struct QuarterIndices {
    alignas(64) std::uint8_t byte[kQuarterIndices][64];
};

const QuarterIndices& QuarterIndicesOf()
{
    static const QuarterIndices indices = [] {
        QuarterIndices s{};
        for (int g = 0; g < kQuarterIndices; ++g) {
            for (int j = 0; j < 64; ++j) {
                s.byte[g][j] = static_cast<std::uint8_t>(j / 4 + 4 * g + j % 4);
            }
        }
        return s;
    }();
    return indices;
}

template <int kGroups, int... G>
TREMOVA_QUARTER_TARGET __attribute__((always_inline)) inline void
QuarterRow(__m512i (&dot)[kGroups < 8 ? kGroups : 8], const __m512i* loads, const __m512i (&index)[kQuarterIndices],
           const std::int32_t* t, std::integer_sequence<int, G...>)
{
    constexpr int kSums = kGroups < 8 ? kGroups : 8;
    ((dot[G % kSums] = _mm512_dpbusd_epi32(dot[G % kSums],
                                           _mm512_permutexvar_epi8(index[G % kQuarterIndices], loads[G / kQuarterIndices]),
                                           _mm512_set1_epi32(t[G]))),
     ...);
}

template <int kGroups>
TREMOVA_QUARTER_TARGET void QuarterChunkKernel(const unsigned char* corner, std::ptrdiff_t stride, int h,
                                               const std::int32_t* templ, int available, const std::uint32_t* boxSums,
                                               const std::uint32_t* boxSquares, const std::uint8_t* offsets, int count,
                                               std::int64_t* products, std::int64_t* sums, std::int64_t* squares)
{
    constexpr int kSums = kGroups < 8 ? kGroups : 8;
    constexpr int kLoads = (kGroups + kQuarterIndices - 1) / kQuarterIndices;
    const QuarterIndices& indices = QuarterIndicesOf();
    __m512i index[kQuarterIndices];
#pragma GCC unroll 8
    for (int g = 0; g < kQuarterIndices; ++g) {
        index[g] = _mm512_load_si512(indices.byte[g]);
    }
    // Load m takes bytes 32 m .. 32 m + 63, up to the last the groups reach and never `available` or past it.
    const int limit = std::min(4 * kGroups + 15, available);
    __mmask64 masks[kLoads];
#pragma GCC unroll 4
    for (int m = 0; m < kLoads; ++m) {
        const int left = limit - 32 * m;
        masks[m] = left >= 64 ? ~0ull : (left <= 0 ? 0ull : (1ull << left) - 1ull);
    }
    __m512i dot[kSums];
#pragma GCC unroll 8
    for (int c = 0; c < kSums; ++c) {
        dot[c] = _mm512_setzero_si512();
    }
    for (int r = 0; r < h; ++r) {
        const unsigned char* row = corner + static_cast<std::ptrdiff_t>(r) * stride;
        __m512i loads[kLoads];
#pragma GCC unroll 4
        for (int m = 0; m < kLoads; ++m) {
            loads[m] = _mm512_maskz_loadu_epi8(masks[m], row + 32 * m);
        }
        QuarterRow<kGroups>(dot, loads, index, templ + static_cast<std::ptrdiff_t>(r) * kGroups,
                            std::make_integer_sequence<int, kGroups>());
    }
#pragma GCC unroll 8
    for (int c = 1; c < kSums; ++c) {
        dot[0] = _mm512_add_epi32(dot[0], dot[c]);
    }
    alignas(64) std::int32_t lanes[16];
    _mm512_store_si512(lanes, dot[0]);
    for (int k = 0; k < count; ++k) {
        const int d = offsets[k];
        products[k] = static_cast<std::int64_t>(lanes[d]) + 128 * static_cast<std::int64_t>(boxSums[d]);
        sums[k] = boxSums[d];
        squares[k] = boxSquares[d];
    }
}

#undef TREMOVA_QUARTER_TARGET

#undef TREMOVA_CHUNK_TARGET

template <bool kMasked, bool kColumns>
void ChunkFor(int groups, const unsigned char* corner, std::ptrdiff_t stride, int w, int h, const std::int32_t* templ,
              int available, const std::uint32_t* boxSums, const std::uint32_t* boxSquares, const std::uint8_t* offsets,
              int count, std::int64_t* products, std::int64_t* sums, std::int64_t* squares)
{
    // The widest groups without column sums are the ones where the shuffles limit the kernel.
    if (!kMasked && !kColumns && groups > 4 && AmdFromFamily1A()) {
        // There the lane shifts take the products' pipes, so the half of them that pairing saves outweighs the
        // tail's products, and the paired groups need no loads that cross lines; the processors the unpaired
        // chunk was tuned on keep it.
        const auto paired = groups <= 8    ? ChunkKernel<false, false, 8, false, true, true>
                            : groups <= 16 ? ChunkKernel<false, false, 16, false, true, true>
                                           : ChunkKernel<false, false, 32, false, true, true>;
        paired(corner, stride, w, h, templ, available, boxSums, boxSquares, offsets, count, products, sums, squares);
        return;
    }
    if (!kMasked && !kColumns && groups > 16 && FullRows(available)) {
        ChunkKernel<false, false, 32, true>(corner, stride, w, h, templ, available, boxSums, boxSquares, offsets, count,
                                            products, sums, squares);
        return;
    }
    const auto kernel = groups <= 4 ? ChunkKernel<kMasked, kColumns, 4>
                        : groups <= 8 ? ChunkKernel<kMasked, kColumns, 8>
                        : groups <= 16 ? ChunkKernel<kMasked, kColumns, 16>
                                       : ChunkKernel<kMasked, kColumns, 32>;
    kernel(corner, stride, w, h, templ, available, boxSums, boxSquares, offsets, count, products, sums, squares);
}

void HalfChunkFor(int groups, const unsigned char* corner, std::ptrdiff_t stride, int h, const std::int32_t* templ,
                  int available, const std::uint32_t* boxSums, const std::uint32_t* boxSquares,
                  const std::uint8_t* offsets, int count, std::int64_t* products, std::int64_t* sums,
                  std::int64_t* squares)
{
    const auto kernel = groups <= 4 ? HalfChunkKernel<4>
                        : groups <= 8 ? HalfChunkKernel<8>
                        : groups <= 16 ? HalfChunkKernel<16>
                                       : HalfChunkKernel<32>;
    kernel(corner, stride, h, templ, available, boxSums, boxSquares, offsets, count, products, sums, squares);
}

}  // namespace

bool PairedChunksFit(int w)
{
    // Four groups take three lane shifts in the whole chunk: pairing them only lengthens the products' chains.
    const int groups = ChunkGroups(w);
    return groups == 8 || groups == 16;
}

void ExactPairedChunkSums(const unsigned char* corner, std::ptrdiff_t stride, int w, int h, const std::int32_t* templ,
                          int available, const std::uint32_t* boxSums, const std::uint32_t* boxSquares,
                          const std::uint8_t* offsets, int count, std::int64_t* products, std::int64_t* sums,
                          std::int64_t* squares)
{
    const int groups = ChunkGroups(w);
    const bool masked = available < kChunk + 3;
    const auto pick = [&](auto masking) {
        constexpr bool kMasked = decltype(masking)::value;
        return groups <= 8 ? ChunkKernel<kMasked, false, 8, false, true> : ChunkKernel<kMasked, false, 16, false, true>;
    };
    const auto kernel = masked ? pick(std::true_type{}) : pick(std::false_type{});
    kernel(corner, stride, w, h, templ, available, boxSums, boxSquares, offsets, count, products, sums, squares);
}

int ChunkGroups(int w)
{
    const int groups = (w + 3) / 4;
    return groups <= 4 ? 4 : groups <= 8 ? 8 : groups <= 16 ? 16 : 32;
}

bool QuarterChunksFit(int w)
{
    return w <= 64 && ProcessorHas(Extension::Vbmi);
}

void ExactQuarterSums(const unsigned char* corner, std::ptrdiff_t stride, int w, int h, const std::int32_t* templ,
                      int available, const std::uint32_t* boxSums, const std::uint32_t* boxSquares,
                      const std::uint8_t* offsets, int count, std::int64_t* products, std::int64_t* sums,
                      std::int64_t* squares)
{
    const int groups = ChunkGroups(w);
    const auto quarter = groups <= 4 ? QuarterChunkKernel<4> : groups <= 8 ? QuarterChunkKernel<8> : QuarterChunkKernel<16>;
    quarter(corner, stride, h, templ, available, boxSums, boxSquares, offsets, count, products, sums, squares);
}

void ExactChunkSums(const unsigned char* corner, std::ptrdiff_t stride, int w, int h, const std::int32_t* templ,
                    int available, const std::uint32_t* boxSums, const std::uint32_t* boxSquares,
                    const std::uint8_t* offsets, int count, std::int64_t* products, std::int64_t* sums,
                    std::int64_t* squares)
{
    const int groups = ChunkGroups(w);
    // Unmasked, shift s's first vector takes its bytes s .. s + 63 (or s + 31) whole, the others are masked
    // to what the groups reach.
    if (boxSums && count > 0 && offsets[count - 1] < kHalfChunk) {
        HalfChunkFor(groups, corner, stride, h, templ, available, boxSums, boxSquares, offsets, count, products, sums,
                     squares);
        return;
    }
    if (boxSums && count > 0 && offsets[count - 1] < kTailedHalfChunk && groups == 32 &&
        available >= kTailedHalfReach && AmdFromFamily1A()) {
        // There the whole chunk's products bound it, twice the half chunk's and its tail's.
        HalfChunkKernel<32, true>(corner, stride, h, templ, available, boxSums, boxSquares, offsets, count, products,
                                  sums, squares);
        return;
    }
    const bool masked = available < kChunk + 3;
    const auto run = masked ? (boxSums ? ChunkFor<true, false> : ChunkFor<true, true>)
                            : (boxSums ? ChunkFor<false, false> : ChunkFor<false, true>);
    run(groups, corner, stride, w, h, templ, available, boxSums, boxSquares, offsets, count, products, sums, squares);
}

#else

int ChunkGroups(int w)
{
    return (w + 3) / 4;
}

bool QuarterChunksFit(int)
{
    return false;
}

bool PairedChunksFit(int)
{
    return false;
}

void ExactPairedChunkSums(const unsigned char*, std::ptrdiff_t, int, int, const std::int32_t*, int, const std::uint32_t*,
                          const std::uint32_t*, const std::uint8_t*, int, std::int64_t*, std::int64_t*, std::int64_t*)
{
}

void ExactQuarterSums(const unsigned char*, std::ptrdiff_t, int, int, const std::int32_t*, int, const std::uint32_t*,
                      const std::uint32_t*, const std::uint8_t*, int, std::int64_t*, std::int64_t*, std::int64_t*)
{
}

void ExactChunkSums(const unsigned char*, std::ptrdiff_t, int, int, const std::int32_t*, int, const std::uint32_t*,
                    const std::uint32_t*, const std::uint8_t*, int, std::int64_t*, std::int64_t*, std::int64_t*)
{
}

#endif

}  // namespace tremova
