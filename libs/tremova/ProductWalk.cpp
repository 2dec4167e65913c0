// The single-precision walk of pixel products by binades: pieces of 64 terms summed at once, the rounding of each
// addition followed through the parity of the sum.
#include "ProductWalk.h"

#include "ScoreTerms.h"
#include "VectorLevel.h"

#include <cmath>
#include <cstring>
#include <vector>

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

// A piece's n bytes (at most 64), those past it read as 0. Masked loads cost more than plain ones even with
// every byte taken: a whole piece loads plainly.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i LoadPiece(const void* bytes, int n)
{
    return n >= 64 ? _mm512_loadu_si512(bytes) : _mm512_maskz_loadu_epi8((1ull << n) - 1, bytes);
}

// Terms 32 part .. 32 part + 31 of a piece's bytes, as 16-bit products (at most 65025).
__attribute__((target("avx512f,avx512bw"))) inline __m512i Products16(__m512i templ, __m512i window, int part)
{
    const __m256i t = part == 0 ? _mm512_castsi512_si256(templ) : _mm512_extracti64x4_epi64(templ, 1);
    const __m256i i = part == 0 ? _mm512_castsi512_si256(window) : _mm512_extracti64x4_epi64(window, 1);
    return _mm512_mullo_epi16(_mm512_cvtepu8_epi16(t), _mm512_cvtepu8_epi16(i));
}

// The exact sum of a piece's terms (each below 2^16, so 64 of them stay below 2^22).
__attribute__((target("avx512f,avx512bw,bmi2,popcnt"))) std::uint32_t PieceSum(const std::uint8_t* templ,
                                                                                const unsigned char* window, int n)
{
    const __m512i templBytes = LoadPiece(templ, n);
    const __m512i windowBytes = LoadPiece(window, n);
    // Pairs of products summed into 32 bits, unsigned (_mm512_madd_epi16 would take them as signed).
    __m512i sum = _mm512_setzero_si512();
    const __m512i mask = _mm512_set1_epi32(0xffff);
    for (int part = 0; part < 2; ++part) {
        const __m512i a = Products16(templBytes, windowBytes, part);
        sum = _mm512_add_epi32(sum, _mm512_add_epi32(_mm512_and_si512(a, mask), _mm512_srli_epi32(a, 16)));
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

// What a piece adds to m = sum / q, for a sum in the binade of step q = 2^shift that the piece does not leave
// (the caller checks: m stays below 2^24). With a term a = b q + r: r below q / 2 adds b, above it b + 1;
// r = q / 2 (a tie) adds b and one more where m + b is odd, so that the new m is even. So m gains the sum of
// b and of the round-ups, plus the ties' round-ups, which need m's parity before each tie: 0 after a tie,
// flipped by each other term whose b + (r > q / 2) is odd. Only the first tie sees m's own parity: the steps
// for an even m, and what an odd one changes (+1, -1 or 0), do not depend on m.
struct Steps {
    std::uint32_t even;
    std::int32_t odd;
};

__attribute__((target("avx512f,avx512bw,bmi2,popcnt"))) Steps PieceSteps(const std::uint8_t* templ,
                                                                          const unsigned char* window, int n, int shift)
{
    const __m512i low = _mm512_set1_epi16(static_cast<short>((1u << shift) - 1));
    const __m512i half = _mm512_set1_epi16(static_cast<short>(1u << (shift - 1)));
    const __m512i one = _mm512_set1_epi16(1);
    const __m128i count = _mm_cvtsi32_si128(shift);
    const __m512i templBytes = LoadPiece(templ, n);
    const __m512i windowBytes = LoadPiece(window, n);
    const __m512i a0 = Products16(templBytes, windowBytes, 0);  // past n: 0, which adds nothing, no tie
    const __m512i a1 = Products16(templBytes, windowBytes, 1);
    const __m512i r0 = _mm512_and_si512(a0, low);
    const __m512i r1 = _mm512_and_si512(a1, low);
    const __m512i b0 = _mm512_srl_epi16(a0, count);  // below 2^15: the signed pair sums take them
    const __m512i b1 = _mm512_srl_epi16(a1, count);
    const __mmask64 up = _mm512_kunpackd(_mm512_cmpgt_epu16_mask(r1, half), _mm512_cmpgt_epu16_mask(r0, half));
    const __mmask64 tie = _mm512_kunpackd(_mm512_cmpeq_epu16_mask(r1, half), _mm512_cmpeq_epu16_mask(r0, half));
    const __mmask64 bOdd = _mm512_kunpackd(_mm512_test_epi16_mask(b1, one), _mm512_test_epi16_mask(b0, one));
    const __m512i quotients = _mm512_add_epi32(_mm512_madd_epi16(b0, one), _mm512_madd_epi16(b1, one));
    const std::uint64_t ups = _mm_popcnt_u64(_cvtmask64_u64(up));
    const std::uint64_t ties = _cvtmask64_u64(tie);                               // bit k: term k is a tie
    const std::uint64_t flips = _cvtmask64_u64(_kandn_mask64(tie, _kxor_mask64(bOdd, up)));  // other terms that flip m's parity
    const std::uint64_t odd = _cvtmask64_u64(bOdd);                               // bit k: b odd
    // Bit j: the parity before tie j for an even m, the parity bits since the tie before it XORed.
    const std::uint64_t atTies = _pext_u64(PrefixParity(flips), ties);
    const std::uint64_t tieUps = atTies ^ (atTies << 1) ^ _pext_u64(odd, ties);
    const int tieCount = static_cast<int>(_mm_popcnt_u64(ties));
    const std::uint64_t used = tieCount >= 64 ? ~0ull : (1ull << tieCount) - 1;
    const std::uint32_t even = static_cast<std::uint32_t>(_mm512_reduce_add_epi32(quotients)) +
                               static_cast<std::uint32_t>(ups + static_cast<std::uint64_t>(_mm_popcnt_u64(tieUps & used)));
    return {even, tieCount == 0 ? 0 : ((tieUps & 1) ? -1 : 1)};
}

// The runs cut into pieces of at most kPiece terms, a few at a time.
class Pieces {
public:
    Pieces(const std::uint8_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount)
        : m_templ(templ), m_window(window), m_runs(runs), m_runCount(runCount)
    {
    }
    bool Next(const std::uint8_t** templ, const unsigned char** window, int* n)
    {
        while (m_run < m_runCount && m_offset >= m_runs[m_run].length) {
            ++m_run;
            m_offset = 0;
        }
        if (m_run == m_runCount) {
            return false;
        }
        const TemplateRun& run = m_runs[m_run];
        *templ = m_templ + run.templateStart + m_offset;
        *window = m_window + run.imageOffset + m_offset;
        *n = run.length - m_offset < kPiece ? run.length - m_offset : kPiece;
        m_offset += *n;
        return true;
    }

private:
    const std::uint8_t* m_templ;
    const unsigned char* m_window;
    const TemplateRun* m_runs;
    int m_runCount;
    int m_run = 0;
    int m_offset = 0;
};

constexpr int kBatch = 4;  // pieces whose sums or steps are taken ahead, independent of each other
constexpr int kMostShift = 15;  // the steps' 16-bit lanes hold remainders up to 2^15 - 1

// The first `done` pieces of a batch leave it; the others move to its front.
void Drop(int done, const std::uint8_t** templ, const unsigned char** window, int* n, int& count)
{
    for (int j = done; j < count; ++j) {
        templ[j - done] = templ[j];
        window[j - done] = window[j];
        n[j - done] = n[j];
    }
    count -= done;
}

// The pieces' sums or steps for the sum's binade are taken a batch ahead; then the sum moves piece by piece. A
// piece during which the sum leaves its binade (or passes 2^24) is walked addition by addition, and the
// steps after it are taken again for the new binade. After each batch, stop(sum, pieces walked) may end the
// walk early (true).
template <typename Stop>
__attribute__((target("avx512f,avx512bw,bmi2,popcnt"))) float AddPieces(Pieces& pieces, Stop stop)
{
    int walked = 0;
    const std::uint8_t* templ[kBatch];
    const unsigned char* window[kBatch];
    int n[kBatch];
    std::uint32_t exact[kBatch];
    Steps steps[kBatch];
    float sum = 0.0f;
    int count = 0;  // pieces in the batch
    for (;;) {
        while (count < kBatch && pieces.Next(&templ[count], &window[count], &n[count])) {
            ++count;
        }
        if (count == 0) {
            return sum;
        }
        int done = 0;
        if (sum < static_cast<float>(kExactFloatLimit)) {
            for (int j = 0; j < count; ++j) {
                exact[j] = PieceSum(templ[j], window[j], n[j]);
            }
            std::uint64_t total = static_cast<std::uint64_t>(sum);
            while (done < count && total + exact[done] < kExactFloatLimit) {
                total += exact[done++];
            }
            sum = static_cast<float>(total);
        } else {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &sum, sizeof bits);
            const int shift = static_cast<int>(bits >> 23) - 127 - 23;  // sum in [2^(shift + 23), 2^(shift + 24))
            if (shift > kMostShift) {
                sum = WalkPiece(sum, templ[0], window[0], n[0]);  // a template of millions of pixels
                Drop(1, templ, window, n, count);
                ++walked;
                continue;
            }
            for (int j = 0; j < count; ++j) {
                steps[j] = PieceSteps(templ[j], window[j], n[j], shift);
            }
            std::uint64_t m = static_cast<std::uint64_t>(sum) >> shift;
            for (; done < count; ++done) {
                const std::int64_t odd = (m & 1) ? steps[done].odd : 0;
                const std::uint64_t next = m + steps[done].even + static_cast<std::uint64_t>(odd);
                if (next >= kExactFloatLimit) {
                    break;  // the sum leaves the binade within this piece
                }
                m = next;
            }
            sum = static_cast<float>(m << shift);
        }
        if (done < count) {
            sum = WalkPiece(sum, templ[done], window[done], n[done]);
            ++done;
        }
        Drop(done, templ, window, n, count);
        walked += done;
        if (stop(sum, walked)) {
            return sum;
        }
    }
}

// The exact sum of a piece from its window bytes and the template's bytes less 128: sum t i = sum (t - 128) i +
// 128 sum i, the first by 8-bit dot products, the second by byte sums (each below 2^22 over a piece).
__attribute__((target("avx512f,avx512bw,avx512vnni"))) inline std::int64_t PieceSumShifted(const std::int8_t* shifted,
                                                                                           const unsigned char* window,
                                                                                           int n)
{
    const __m512i w = LoadPiece(window, n);
    const __m512i t = LoadPiece(shifted, n);
    const __m512i dots = _mm512_dpbusd_epi32(_mm512_setzero_si512(), w, t);
    // The byte sums' 64-bit lanes, read as pairs of 32-bit lanes, hold their sums in the low halves.
    const __m512i bytes = _mm512_slli_epi32(_mm512_sad_epu8(w, _mm512_setzero_si512()), 7);
    return _mm512_reduce_add_epi32(_mm512_add_epi32(dots, bytes));
}

// What a piece's additions round by in the binade of step q = 2^shift, at least and at most (the caller
// checks that the sum stays in it): a term a = b q + r rounds by -r below a half step, by q - r above it, and
// a tie by -q / 2 or q / 2 as the sum's parity has it. So without that parity, q x ups - sum r and q more for
// each tie: q x ups and q x ties returned, the remainders added into the lanes of *remainders, whose sum a
// caller takes only when it needs it.
struct Roundings {
    std::int64_t ups;
    std::int64_t ties;
};

// The binade's remainder mask and half step in every 16-bit lane, made again only where the binade changes.
struct StepLanes {
    __m512i low;
    __m512i half;
};

__attribute__((target("avx512f,avx512bw"), always_inline)) inline StepLanes LanesFor(int shift)
{
    return {_mm512_set1_epi16(static_cast<short>((1u << shift) - 1)),
            _mm512_set1_epi16(static_cast<short>(1u << (shift - 1)))};
}

__attribute__((target("avx512f,avx512bw,popcnt"), always_inline)) inline Roundings
PieceRoundings(const std::uint8_t* templ, const unsigned char* window, int n, int shift, const StepLanes& lanes,
               __m512i* remainders)
{
    const __m512i low = lanes.low;
    const __m512i half = lanes.half;
    const __m512i one = _mm512_set1_epi16(1);
    const __m512i byte = _mm512_set1_epi16(0xff);
    const __m512i templBytes = LoadPiece(templ, n);
    const __m512i windowBytes = LoadPiece(window, n);
    // The even terms and the odd ones as 16-bit products, their order no matter to the counts and sums: masks
    // and shifts instead of widening shuffles, which take the one port that also compares.
    const __m512i evenTerms = _mm512_mullo_epi16(_mm512_and_si512(templBytes, byte), _mm512_and_si512(windowBytes, byte));
    const __m512i oddTerms = _mm512_mullo_epi16(_mm512_srli_epi16(templBytes, 8), _mm512_srli_epi16(windowBytes, 8));
    const __m512i r0 = _mm512_and_si512(evenTerms, low);  // past n: 0, no tie
    const __m512i r1 = _mm512_and_si512(oddTerms, low);
    const __mmask64 up = _mm512_kunpackd(_mm512_cmpgt_epu16_mask(r1, half), _mm512_cmpgt_epu16_mask(r0, half));
    const __mmask64 tie = _mm512_kunpackd(_mm512_cmpeq_epu16_mask(r1, half), _mm512_cmpeq_epu16_mask(r0, half));
    const std::uint64_t ups = _mm_popcnt_u64(_cvtmask64_u64(up));
    const std::uint64_t ties = _mm_popcnt_u64(_cvtmask64_u64(tie));
    // Remainders below 2^15: the signed pair sums take them, each 32-bit lane below 2^17.
    *remainders = _mm512_add_epi32(*remainders, _mm512_add_epi32(_mm512_madd_epi16(r0, one), _mm512_madd_epi16(r1, one)));
    return {static_cast<std::int64_t>(ups) << shift, static_cast<std::int64_t>(ties) << shift};
}

// Whether the walk's float lies on one side of threshold for every sum from lowSum to highSum (integers below
// 2^53, exact in double), lo and hi set where it does.
inline bool Decides(std::int64_t lowSum, std::int64_t highSum, std::int64_t reach, float threshold, float* lo, float* hi)
{
    if (lowSum < reach && highSum >= reach) {
        return false;
    }
    const float lowFloat = FloatBelow(static_cast<double>(lowSum));
    const float highFloat = FloatAbove(static_cast<double>(highSum));
    if (lowFloat >= threshold || highFloat < threshold) {
        *lo = lowFloat;
        *hi = highFloat;
        return true;
    }
    return false;
}

// Most of the allowance lies in the last pieces, whose binades have the largest steps, where the walk reaches
// them last. In a piece that the float sum cannot leave its binade during (its exact prefixes within the whole
// allowance of the binade, with a step to spare), each addition rounds its term to the binade's step whatever
// came before, so the piece's roundings are known but for a step per tie (PieceRoundings), where the
// allowance held half a step per term. Taken from the last piece down, these narrow the bounds of the walk's
// float without walking it; true with lo and hi set where they decide the threshold. ends, before, first,
// levels and whole as BoundPieces has them.
__attribute__((target("avx512f,avx512bw,bmi2,popcnt"), noinline)) bool
TopPieces(const std::uint8_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount, int pieceCount,
          const std::int64_t* ends, const int* before, const int* first, int levels, double whole, float threshold,
          float* lo, float* hi)
{
    const double limit = static_cast<double>(threshold);
    if (std::isnan(limit)) {
        return false;  // no bound reaches it, nor stays below it
    }
    // An integer bound b reaches limit just where b >= ceil(limit); far outside the sums' range, a value past
    // them decides the same.
    constexpr double kFar = 0x1p62;
    const std::int64_t reach = limit >= kFar    ? std::int64_t{1} << 62
                               : limit <= -kFar ? -(std::int64_t{1} << 62)
                                                : static_cast<std::int64_t>(std::ceil(limit));
    const std::int64_t total = ends[pieceCount - 1];
    int lanesShift = -1;
    StepLanes lanes{};
    // Integers far below 2^53 (counts times powers of two), so kept as integers: each bound is then one
    // conversion, not a chain of double additions a piece.
    const auto slack = static_cast<std::int64_t>(whole);
    std::int64_t left = slack;    // what the pieces not taken may round by
    std::int64_t lowGain = 0;     // what the taken pieces' roundings add, at least and at most, but for
    std::int64_t highGain = 0;    // the remainders still in their lanes
    std::int64_t remainders = 0;  // the remainders taken out of the lanes
    __m512i held = _mm512_setzero_si512();
    int unsummed = 0;  // pieces whose remainders are still in the lanes
    // The bounds checked every kChecked pieces, and before giving up: a pass over the lanes' sum each piece
    // costs more than the few pieces past the one that first decides (the bounds then only narrower).
    constexpr int kChecked = 4;
    int level = levels - 1;
    int j = pieceCount - 1;
    for (int r = runCount - 1; r >= 0; --r) {
        const TemplateRun& run = runs[r];
        for (int offset = (run.length + kPiece - 1) / kPiece * kPiece - kPiece; offset >= 0; offset -= kPiece, --j) {
            while (level >= 0 && first[level] > j) {
                --level;
            }
            if (level < 0) {
                break;  // the pieces before round by nothing
            }
            const std::int64_t start = j == 0 ? 0 : ends[j - 1];
            const std::int64_t lowest = start - slack;
            if (lowest < static_cast<std::int64_t>(kExactFloatLimit)) {
                continue;
            }
            const int exponent = 63 - __builtin_clzll(static_cast<std::uint64_t>(lowest));
            const int shift = exponent - 23;
            if (shift > kMostShift ||
                ends[j] + slack + (std::int64_t{1} << shift) >= (std::int64_t{1} << (exponent + 1))) {
                continue;
            }
            const int n = before[j + 1] - before[j];
            if (shift != lanesShift) {
                lanes = LanesFor(shift);
                lanesShift = shift;
            }
            const Roundings rounds = PieceRoundings(templ + run.templateStart + offset, window + run.imageOffset + offset,
                                                    n, shift, lanes, &held);
            lowGain += rounds.ups;
            highGain += rounds.ups + rounds.ties;
            left -= static_cast<std::int64_t>(n) << level;
            if (++unsummed == kChecked) {
                remainders += _mm512_reduce_add_epi32(held);
                held = _mm512_setzero_si512();
                unsummed = 0;
                if (Decides(total + lowGain - remainders - left, total + highGain - remainders + left, reach, threshold,
                            lo, hi)) {
                    return true;
                }
            }
        }
        if (level < 0) {
            break;
        }
    }
    remainders += _mm512_reduce_add_epi32(held);
    return unsummed > 0 &&
           Decides(total + lowGain - remainders - left, total + highGain - remainders + left, reach, threshold, lo, hi);
}

// first[k] for k = 0 .. the returned count: the first piece whose v = ends[j] x walkUp reaches 2^(24 + k), up to
// the first that no piece's does (first[count] = pieceCount), at most `most` of them. v rises with j, so
// first[k] is the count of pieces whose v has an exponent below 24 + k: the exponents a vector at a time,
// then a compare a vector per level, instead of a binary search per level whose halvings wait on each other.
// The sums lie far below 2^52, where adding 2^52 to the bits of that double converts them exactly.
__attribute__((target("avx512f,avx512bw,popcnt"))) int PieceLevels(const std::int64_t* ends, int pieceCount,
                                                                    double walkUp, int most, int* first)
{
    constexpr int kLocal = 1024;
    constexpr int kLane16 = 32;
    std::int16_t local[kLocal + kLane16];
    std::vector<std::int16_t> heap;
    std::int16_t* exponents = local;  // biased exponents of v; past pieceCount, above any
    const int padded = (pieceCount + kLane16 - 1) / kLane16 * kLane16;
    if (padded > kLocal) {
        heap.resize(static_cast<std::size_t>(padded));
        exponents = heap.data();
    }
    const __m512i magic = _mm512_set1_epi64(0x4330000000000000ll);
    const __m512d magicValue = _mm512_set1_pd(0x1p52);
    const __m512d scale = _mm512_set1_pd(walkUp);
    const __m512i above = _mm512_set1_epi64(0x7fff);
    for (int j = 0; j < padded; j += 8) {
        const int left = pieceCount - j;
        const __mmask8 take = left >= 8 ? 0xff : left <= 0 ? 0 : static_cast<__mmask8>((1u << left) - 1u);
        const __m512i sums = _mm512_maskz_loadu_epi64(take, ends + j);
        const __m512d values = _mm512_sub_pd(_mm512_castsi512_pd(_mm512_add_epi64(sums, magic)), magicValue);
        const __m512i bits = _mm512_castpd_si512(_mm512_mul_pd(values, scale));
        const __m512i biased = _mm512_mask_mov_epi64(above, take, _mm512_srli_epi64(bits, 52));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(exponents + j), _mm512_cvtepi64_epi16(biased));
    }
    int levels = 0;
    for (; levels < most; ++levels) {
        const __m512i bound = _mm512_set1_epi16(static_cast<short>(1023 + 24 + levels));
        int below = 0;
        for (int j = 0; j < padded; j += kLane16) {
            const __m512i e = _mm512_loadu_si512(exponents + j);
            below += static_cast<int>(_mm_popcnt_u32(_cvtmask32_u32(_mm512_cmplt_epi16_mask(e, bound))));
        }
        first[levels] = below;
        if (below == pieceCount) {
            break;
        }
    }
    return levels;
}

// ProductWalk::Bound: the pieces' exact sums, then as much of the walk as the threshold asks for. A piece's
// additions meet exact values below v = (its end's exact sum) x walkUp; from 2^24 on, in a binade [2^e, 2^(e+1))
// with e at most v's exponent, each rounds by at most 2^(e - 24). The pieces' exponents rise with their ends,
// so the pieces of each exponent lie together: first[e - 24] is the first piece whose v reaches 2^e.
__attribute__((target("avx512f,avx512bw,avx512vnni,bmi2,popcnt"))) void
BoundPieces(const std::uint8_t* templ, const std::int8_t* shifted, const unsigned char* window, const TemplateRun* runs,
            int runCount, float threshold, double walkUp, float* lo, float* hi)
{
    constexpr int kLocalPieces = 1024;
    std::int64_t localEnds[kLocalPieces];
    int localBefore[kLocalPieces + 1];
    std::vector<std::int64_t> heapEnds;
    std::vector<int> heapBefore;
    int pieceCount = 0;
    for (int r = 0; r < runCount; ++r) {
        pieceCount += (runs[r].length + kPiece - 1) / kPiece;
    }
    std::int64_t* ends = localEnds;  // ends[j]: the exact sum after piece j
    int* before = localBefore;       // before[j]: terms in the pieces before piece j
    if (pieceCount > kLocalPieces) {
        heapEnds.resize(static_cast<std::size_t>(pieceCount));
        heapBefore.resize(static_cast<std::size_t>(pieceCount) + 1);
        ends = heapEnds.data();
        before = heapBefore.data();
    }
    std::int64_t total = 0;
    before[0] = 0;
    int j = 0;
    for (int r = 0; r < runCount; ++r) {
        const TemplateRun& run = runs[r];
        for (int offset = 0; offset < run.length; offset += kPiece, ++j) {
            const int n = run.length - offset < kPiece ? run.length - offset : kPiece;
            total += PieceSumShifted(shifted + run.templateStart + offset, window + run.imageOffset + offset, n);
            ends[j] = total;
            before[j + 1] = before[j] + n;
        }
    }
    constexpr int kLevels = 40;  // exponents 24 .. 63: every sum of 8-bit products of a window
    int first[kLevels + 1];
    const int levels = PieceLevels(ends, pieceCount, walkUp, kLevels, first);
    // What the additions of pieces c .. may round by: pieces first[k] .. first[k + 1] - 1 have exponent 24 + k,
    // so each of their additions rounds by at most 2^k. fromLevel[k]: what those of levels k .. may round by.
    // Integers times powers of two far below 2^53: exact, in any order. The walk asks for c rising, so the
    // level of c moves up from where it was.
    double fromLevel[kLevels + 1];
    fromLevel[levels] = 0.0;
    for (int k = levels - 1; k >= 0; --k) {
        fromLevel[k] = fromLevel[k + 1] + static_cast<double>(before[first[k + 1]] - before[first[k]]) *
                                              static_cast<double>(1ull << k);
    }
    int level = 0;  // the last level whose first piece is at most c
    const auto allowance = [&](int c) {
        if (levels == 0 || c < first[0]) {
            return fromLevel[0];
        }
        while (level + 1 < levels && first[level + 1] <= c) {
            ++level;
        }
        return static_cast<double>(before[first[level + 1]] - before[c]) * static_cast<double>(1ull << level) +
               fromLevel[level + 1];
    };
    // The largest float at most estimate - off reaches the threshold (a float) where estimate - off does; the
    // smallest float at least estimate + off stays below it only where estimate + off does, so the float
    // bounds are rounded only then.
    const double limit = static_cast<double>(threshold);
    const auto decides = [&](double estimate, double off) {
        if (estimate - off < limit && !(estimate + off < limit)) {
            return false;
        }
        const float low = FloatBelow(estimate - off);
        const float high = FloatAbove(estimate + off);
        if (low >= threshold || high < threshold) {
            *lo = low;
            *hi = high;
            return true;
        }
        return false;
    };
    const double whole = allowance(0);
    if (decides(static_cast<double>(total), whole)) {
        return;
    }
    // The walk's roundings drift one way, by a share of the allowance the scene sets: where the exact sum lies
    // within a tenth of the allowance of the threshold, the top pieces never decided (photographs and parts,
    // 32- to 128-pixel templates; from a tenth to a third of it they start to), so the walk goes on at once.
    constexpr double kTopPiecesFrom = 0.1;
    if (std::fabs(static_cast<double>(total) - limit) >= kTopPiecesFrom * whole &&
        TopPieces(templ, window, runs, runCount, pieceCount, ends, before, first, levels, fromLevel[0], threshold, lo,
                  hi)) {
        return;
    }
    bool decided = false;
    Pieces walk(templ, window, runs, runCount);
    const float sum = AddPieces(walk, [&](float partial, int walked) {
        decided = walked < pieceCount &&
                  decides(static_cast<double>(partial) + static_cast<double>(total - ends[walked - 1]), allowance(walked));
        return decided;
    });
    if (!decided) {
        *lo = *hi = sum;
    }
}

#endif

}  // namespace

bool ProductWalk::Usable()
{
    return DetectedVectorLevel() == VectorLevel::Avx512 && ProcessorHas(Extension::Bmi2) &&
           ProcessorHas(Extension::Popcnt);
}

float ProductWalk::Sum(const std::uint8_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount)
{
#if defined(__x86_64__) || defined(__i386__)
    Pieces pieces(templ, window, runs, runCount);
    return AddPieces(pieces, [](float, int) { return false; });
#else
    float sum = 0.0f;
    for (int r = 0; r < runCount; ++r) {
        sum = WalkPiece(sum, templ + runs[r].templateStart, window + runs[r].imageOffset, runs[r].length);
    }
    return sum;
#endif
}

bool ProductWalk::Bounds()
{
    return Usable() && ProcessorHas(Extension::Vnni);
}

void ProductWalk::Bound(const std::uint8_t* templ, const std::int8_t* shifted, const unsigned char* window,
                        const TemplateRun* runs, int runCount, float threshold, double walkUp, float* lo, float* hi)
{
#if defined(__x86_64__) || defined(__i386__)
    BoundPieces(templ, shifted, window, runs, runCount, threshold, walkUp, lo, hi);
#else
    (void)shifted;
    (void)threshold;
    (void)walkUp;
    *lo = *hi = Sum(templ, window, runs, runCount);
#endif
}

}  // namespace tremova
