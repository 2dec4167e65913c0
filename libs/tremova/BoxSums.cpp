// Window sums of pixels and squares carried from row to row through column sums.
#include "BoxSums.h"

#include "ColumnSums.h"

#include <algorithm>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include "Intrinsics.h"
#include "LanePrefix.h"
#endif

namespace tremova {

// m_cellsPerRow counts the window positions along a row: width 100 and w 8 give 93. The ring of
// kept rows holds at least one row, even when keptRows is zero or negative.
BoxSums::BoxSums(const ZkImageData& image, int w, int h, bool squares, int keptRows)
    : m_image(image), m_w(w), m_h(h), m_squares(squares), m_cellsPerRow(image.width - w + 1),
      m_kept(static_cast<std::size_t>(keptRows > 0 ? keptRows : 1))
{
}

// Linear scan of the ring, returning the slot that already holds window row y, if any.
const BoxSums::Kept* BoxSums::Find(int y) const
{
    for (const Kept& kept : m_kept) {
        if (kept.y == y) {
            return &kept;
        }
    }
    return nullptr;
}

// Estimated work for Row(y) in units of image widths. A kept y costs nothing; otherwise the cost
// is the smaller of two per row moved and the fresh figure, plus two, and with no position yet
// (m_y negative) the fresh figure is taken. With h 40, fresh is 6: from m_y 10, y 12 costs 6
// widths and y 30 costs 8.
std::int64_t BoxSums::Cost(int y) const
{
    if (Find(y)) {
        return 0;
    }
    const std::int64_t fresh = m_h / 8 + 1;
    const std::int64_t steps = m_y >= 0 ? 2 * std::abs(y - m_y) : fresh;
    return (std::min(steps, fresh) + 2) * m_image.width;
}

// Mirrors MoveTo's choice: two rows per row stepped while 2|dy| < h, else the h rows of a rebuild,
// plus two. With h 40 and width 100, dy 3 costs 800 and dy 25 costs 4200.
std::int64_t BoxSums::StepCost(int y) const
{
    if (Find(y)) {
        return 0;
    }
    const bool near = m_y >= 0 && 2 * std::abs(y - m_y) < m_h;
    return ((near ? 2 * std::abs(y - m_y) : m_h) + 2) * static_cast<std::int64_t>(m_image.width);
}

// On a miss the column sums move to y and the next ring slot in round-robin order is overwritten.
// Pointers from an earlier call therefore hold only until the ring comes round to their slot; with
// one kept row, the next miss replaces them.
void BoxSums::Row(int y, const std::uint32_t** sums, const std::uint32_t** squares)
{
    const Kept* found = Find(y);
    if (!found) {
        MoveTo(y);
        Kept& kept = m_kept[m_next];
        m_next = (m_next + 1) % static_cast<int>(m_kept.size());
        kept.y = y;
        kept.sums.resize(static_cast<std::size_t>(m_cellsPerRow));
        kept.squares.resize(m_squares ? static_cast<std::size_t>(m_cellsPerRow) : 0);
        WindowRow(kept.sums.data(), kept.squares.data());
        found = &kept;
    }
    *sums = found->sums.data();
    *squares = m_squares ? found->squares.data() : nullptr;
}

// Carries the column sums up or down while that is cheaper than summing the h rows afresh.
void BoxSums::MoveTo(int y)
{
    // A step touches two image rows per row moved and a rebuild touches h, so stepping is used
    // only while 2|dy| < h. With h 10, a move of 4 rows steps and a move of 5 rebuilds.
    if (m_y >= 0 && 2 * std::abs(y - m_y) < m_h) {
        if (std::abs(y - m_y) > 1) {
            // A jump of several rows is done in one batched pass. Going down from m_y 10 to 13
            // with h 10, rows 20..22 enter and rows 10..12 leave; going up, rows y..y + dy - 1
            // enter and y + h..y + h + dy - 1 leave. The two ranges never meet, since dy < h / 2.
            y > m_y ? StepRows(m_y + m_h, m_y, y - m_y) : StepRows(y, y + m_h, m_y - y);
            m_y = y;
            return;
        }
        // A move of at most one row: at most one of these loops runs, and only once.
        for (; m_y < y; ++m_y) {
            StepRow(m_y + m_h, m_y);
        }
        for (; m_y > y; --m_y) {
            // Going up, row m_y - 1 joins and the window's last row, m_y + h - 1, leaves.
            StepRow(m_y - 1, m_y + m_h - 1);
        }
        return;
    }
    // Rebuild: the column sums are zeroed, then h rows from y are added with none taken away
    // (outRow -1). The square columns stay empty when squares are off.
    m_columns.assign(static_cast<std::size_t>(m_image.width), 0);
    m_columnSquares.assign(m_squares ? static_cast<std::size_t>(m_image.width) : 0, 0);
    StepRows(y, -1, m_h);
    m_y = y;
}

namespace {

// Adds (or takes away) one image row's pixels and squares; the unsigned sums wrap alike both ways.
template <bool kAdd, bool kSquares = true>
__attribute__((always_inline)) inline void AddRowBody(const unsigned char* __restrict p, int n,
                                                      std::uint32_t* __restrict columns,
                                                      std::uint32_t* __restrict squares)
{
    for (int c = 0; c < n; ++c) {
        const std::uint32_t v = p[c];
        if (kAdd) {
            columns[c] += v;
            if (kSquares) {
                squares[c] += v * v;
            }
        } else {
            columns[c] -= v;
            if (kSquares) {
                squares[c] -= v * v;
            }
        }
    }
}

// The column sums of pixels alone: one row in, one out.
__attribute__((always_inline)) inline void StepSumsBody(const unsigned char* __restrict in,
                                                        const unsigned char* __restrict out, int n,
                                                        std::uint32_t* __restrict columns)
{
    // When out is larger, in - out wraps as uint32: 3 - 5 gives 2^32 - 2, and adding that still
    // lowers the column by 2 modulo 2^32.
    for (int c = 0; c < n; ++c) {
        columns[c] += static_cast<std::uint32_t>(in[c]) - static_cast<std::uint32_t>(out[c]);
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx512f,avx512bw,avx512vl"))) void StepRowAvx512(const unsigned char* in,
                                                                       const unsigned char* out, int n,
                                                                       std::uint32_t* columns, std::uint32_t* squares)
{
    SlideColumnsWide(in, out, n, columns, squares);
}

// Only the adding case with squares has a widened path; the others run the scalar loop under the
// same target.
template <bool kAdd, bool kSquares>
__attribute__((target("avx512f,avx512bw,avx512vl"))) void AddRowAvx512(const unsigned char* p, int n,
                                                                      std::uint32_t* columns, std::uint32_t* squares)
{
    if (kAdd && kSquares) {
        AddColumnsWide(p, n, columns, squares);
        return;
    }
    AddRowBody<kAdd, kSquares>(p, n, columns, squares);
}

// A row's 32 bytes of a group (those in bytes), widened to 16 bits.
template <bool kWhole>
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline __m512i GroupBytes(const unsigned char* p,
                                                                                              __mmask32 bytes)
{
    return _mm512_cvtepu8_epi16(kWhole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
                                       : _mm256_maskz_loadu_epi8(bytes, p));
}

// Thirty-two columns at a time: each row widened once to 16 bits, its bytes summed in 16-bit lanes (a run of
// up to 128 rows' differences fits), the squares through a - b and a + b: (a - b)(a + b) = a^2 - b^2 in
// pairs of columns, and the even columns alone, the odd ones the difference, put back in order at the end.
// kWhole: all 32 columns of the group lie inside the row, loaded plainly (a masked load costs more).
template <bool kSquares, bool kOut, bool kWhole>
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline void
StepGroupAvx512(const unsigned char* in, const unsigned char* out, std::ptrdiff_t stride, int rows, int x,
                __mmask32 bytes, std::uint32_t* columns, std::uint32_t* squares)
{
    // Byte differences lie in -255..255 and plain additions in 0..255, so 128 rows sum to at most
    // 32640 in magnitude, which fits a signed 16-bit lane. Each run is then sign-extended into the
    // 32-bit column sums.
    constexpr int kRun = 128;
    // Lane j of a madd covers columns 2j and 2j + 1. Masking d to its low word keeps column 2j
    // alone, so the evens madd gives that column's a^2 - b^2.
    const __m512i evenWords = _mm512_set1_epi32(0xffff);
    // Indices from 16 up pick from odds. lowOrder interleaves evens and odds into columns 0..15
    // (lane 0 takes evens[0], lane 1 odds[0], lane 2 evens[1]), and highOrder does the same for
    // columns 16..31.
    const __m512i lowOrder = _mm512_set_epi32(23, 7, 22, 6, 21, 5, 20, 4, 19, 3, 18, 2, 17, 1, 16, 0);
    const __m512i highOrder = _mm512_set_epi32(31, 15, 30, 14, 29, 13, 28, 12, 27, 11, 26, 10, 25, 9, 24, 8);
    const auto low = static_cast<__mmask16>(bytes);
    const auto high = static_cast<__mmask16>(bytes >> 16);
    // The masked loads and stores touch only the group's columns inside the row; lanes beyond it
    // load zero bytes and add nothing.
    __m512i sumLow = _mm512_maskz_loadu_epi32(low, columns + x);
    __m512i sumHigh = _mm512_maskz_loadu_epi32(high, columns + x + 16);
    __m512i pairs = _mm512_setzero_si512();
    __m512i evens = _mm512_setzero_si512();
    for (int r0 = 0; r0 < rows; r0 += kRun) {
        const int r1 = std::min(rows, r0 + kRun);
        __m512i sum = _mm512_setzero_si512();
        for (int r = r0; r < r1; ++r) {
            const __m512i a = GroupBytes<kWhole>(in + r * stride + x, bytes);
            const __m512i b = kOut ? GroupBytes<kWhole>(out + r * stride + x, bytes) : _mm512_setzero_si512();
            const __m512i d = kOut ? _mm512_sub_epi16(a, b) : a;
            sum = _mm512_add_epi16(sum, d);
            if (kSquares) {
                const __m512i s = kOut ? _mm512_add_epi16(a, b) : a;
                // madd multiplies signed words: d stays within -255..255 and s within 0..510, so
                // each product fits. pairs and evens add modulo 2^32 across all rows, not per run.
                pairs = _mm512_add_epi32(pairs, _mm512_madd_epi16(d, s));
                evens = _mm512_add_epi32(evens, _mm512_madd_epi16(_mm512_and_si512(d, evenWords), s));
            }
        }
        sumLow = _mm512_add_epi32(sumLow, _mm512_cvtepi16_epi32(_mm512_castsi512_si256(sum)));
        sumHigh = _mm512_add_epi32(sumHigh, _mm512_cvtepi16_epi32(_mm512_extracti64x4_epi64(sum, 1)));
    }
    _mm512_mask_storeu_epi32(columns + x, low, sumLow);
    _mm512_mask_storeu_epi32(columns + x + 16, high, sumHigh);
    if (kSquares) {
        const __m512i odds = _mm512_sub_epi32(pairs, evens);
        _mm512_mask_storeu_epi32(squares + x, low,
                                 _mm512_add_epi32(_mm512_maskz_loadu_epi32(low, squares + x),
                                                  _mm512_permutex2var_epi32(evens, lowOrder, odds)));
        _mm512_mask_storeu_epi32(squares + x + 16, high,
                                 _mm512_add_epi32(_mm512_maskz_loadu_epi32(high, squares + x + 16),
                                                  _mm512_permutex2var_epi32(evens, highOrder, odds)));
    }
}

template <bool kSquares, bool kOut = true>
__attribute__((target("avx512f,avx512bw,avx512vl"))) void StepRowsAvx512(const unsigned char* in, const unsigned char* out,
                                                                        std::ptrdiff_t stride, int rows, int n,
                                                                        std::uint32_t* columns, std::uint32_t* squares)
{
    // Full groups of 32 columns come first, then one masked group for the remaining 1..31 columns,
    // whose mask (1u << (n - x)) - 1 never shifts by 32.
    int x = 0;
    for (; x + 32 <= n; x += 32) {
        StepGroupAvx512<kSquares, kOut, true>(in, out, stride, rows, x, ~__mmask32{0}, columns, squares);
    }
    if (x < n) {
        StepGroupAvx512<kSquares, kOut, false>(in, out, stride, rows, x, static_cast<__mmask32>((1u << (n - x)) - 1),
                                               columns, squares);
    }
}

__attribute__((target("avx512f,avx512bw"))) void StepSumsAvx512(const unsigned char* in, const unsigned char* out, int n,
                                                                std::uint32_t* columns)
{
    StepSumsBody(in, out, n, columns);
}
#endif

// sums[x] = the sum of columns x .. x + w - 1, for x = 0 .. n - 1, and so for squares: the first window's
// sum, then each next one a column in and a column out (the unsigned sums wrap alike both ways).
template <bool kSquares = true>
__attribute__((always_inline)) inline void WindowRowBody(const std::uint32_t* columns, const std::uint32_t* columnSquares,
                                                         int w, int n, std::uint32_t* sums, std::uint32_t* squares)
{
    // n must be at least 1, because window 0 is stored before the end test. With columns 1, 2, 3,
    // 4, w 2 and n 3, the sums are 3, 5, 7.
    std::uint32_t sum = 0;
    std::uint32_t square = 0;
    for (int c = 0; c < w; ++c) {
        sum += columns[c];
        if (kSquares) {
            square += columnSquares[c];
        }
    }
    for (int x = 0;; ++x) {
        sums[x] = sum;
        if (kSquares) {
            squares[x] = square;
        }
        if (x + 1 == n) {
            break;
        }
        sum += columns[x + w] - columns[x];
        if (kSquares) {
            square += columnSquares[x + w] - columnSquares[x];
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)

template <bool kSquares>
__attribute__((target("avx512f"))) void WindowRowAvx512(const std::uint32_t* columns, const std::uint32_t* columnSquares,
                                                        int w, int n, std::uint32_t* sums, std::uint32_t* squares)
{
    // Below 17 windows the scalar loop does the whole row. Otherwise it forms only window 0 (n is
    // passed as 1), the base the vector steps build on.
    WindowRowBody<kSquares>(columns, columnSquares, w, n < 17 ? n : 1, sums, squares);
    if (n < 17) {
        return;
    }
    const __m512i last = _mm512_set1_epi32(15);
    __m512i sum = _mm512_set1_epi32(static_cast<int>(sums[0]));
    __m512i square = _mm512_set1_epi32(kSquares ? static_cast<int>(squares[0]) : 0);
    int x = 1;  // windows x .. x + 15 add the differences of columns x - 1 .. x + 14
    // A full step needs windows up to x + 15 < n, so the first step needs n of at least 17. Its
    // loads reach column x + 14 + w, at most n - 2 + w, which is width - 1 when n = width - w + 1.
    for (; x + 16 <= n; x += 16) {
        const __m512i in = _mm512_loadu_si512(columns + x - 1 + w);
        const __m512i out = _mm512_loadu_si512(columns + x - 1);
        sum = _mm512_add_epi32(sum, LanePrefix(_mm512_sub_epi32(in, out)));
        _mm512_storeu_si512(sums + x, sum);
        // Lane 15 holds window x + 15; broadcast to every lane, it is the base for the next
        // sixteen.
        sum = _mm512_permutexvar_epi32(last, sum);
        if (kSquares) {
            const __m512i inSq = _mm512_loadu_si512(columnSquares + x - 1 + w);
            const __m512i outSq = _mm512_loadu_si512(columnSquares + x - 1);
            square = _mm512_add_epi32(square, LanePrefix(_mm512_sub_epi32(inSq, outSq)));
            _mm512_storeu_si512(squares + x, square);
            square = _mm512_permutexvar_epi32(last, square);
        }
    }
    // The last fewer than 16 windows, each from the one before.
    for (; x < n; ++x) {
        sums[x] = sums[x - 1] + columns[x - 1 + w] - columns[x - 1];
        if (kSquares) {
            squares[x] = squares[x - 1] + columnSquares[x - 1 + w] - columnSquares[x - 1];
        }
    }
}
#endif

}  // namespace

// With squares off the square columns are empty, and the false instances never touch either square
// pointer.
void BoxSums::WindowRow(std::uint32_t* sums, std::uint32_t* squares) const
{
#if defined(__x86_64__) || defined(__i386__)
    if (m_level == VectorLevel::Avx512) {
        (m_squares ? WindowRowAvx512<true> : WindowRowAvx512<false>)(m_columns.data(), m_columnSquares.data(), m_w,
                                                                     m_cellsPerRow, sums, squares);
        return;
    }
#endif
    (m_squares ? WindowRowBody<true> : WindowRowBody<false>)(m_columns.data(), m_columnSquares.data(), m_w,
                                                             m_cellsPerRow, sums, squares);
}

void BoxSums::AddRow(int imageRow, bool add)
{
    // Rows lie widthStep bytes apart, with one byte per pixel; width bytes are read.
    const unsigned char* p = m_image.imageData + static_cast<std::ptrdiff_t>(imageRow) * m_image.widthStep;
    std::uint32_t* columns = m_columns.data();
    std::uint32_t* squares = m_columnSquares.data();
#if defined(__x86_64__) || defined(__i386__)
    if (m_level == VectorLevel::Avx512) {
        (add ? (m_squares ? AddRowAvx512<true, true> : AddRowAvx512<true, false>)
             : (m_squares ? AddRowAvx512<false, true> : AddRowAvx512<false, false>))(p, m_image.width, columns, squares);
        return;
    }
#endif
    if (add) {
        m_squares ? AddRowBody<true, true>(p, m_image.width, columns, squares)
                  : AddRowBody<true, false>(p, m_image.width, columns, squares);
    } else {
        m_squares ? AddRowBody<false, true>(p, m_image.width, columns, squares)
                  : AddRowBody<false, false>(p, m_image.width, columns, squares);
    }
}

void BoxSums::StepRow(int inRow, int outRow)
{
    // Row inRow joins the column sums and row outRow leaves them, both found with AddRow's offset
    // rule.
    const unsigned char* in = m_image.imageData + static_cast<std::ptrdiff_t>(inRow) * m_image.widthStep;
    const unsigned char* out = m_image.imageData + static_cast<std::ptrdiff_t>(outRow) * m_image.widthStep;
    std::uint32_t* columns = m_columns.data();
    std::uint32_t* squares = m_columnSquares.data();
#if defined(__x86_64__) || defined(__i386__)
    if (m_level == VectorLevel::Avx512) {
        m_squares ? StepRowAvx512(in, out, m_image.width, columns, squares)
                  : StepSumsAvx512(in, out, m_image.width, columns);
        return;
    }
#endif
    m_squares ? SlideColumnsBody(in, out, m_image.width, columns, squares) : StepSumsBody(in, out, m_image.width, columns);
}

void BoxSums::StepRows(int inRow, int outRow, int rows)
{
#if defined(__x86_64__) || defined(__i386__)
    // The widened path walks every row of the batch for each group of 32 columns, keeping that
    // group's sums in registers instead of passing over all columns once per row. A negative
    // outRow means a fresh build, with no row taken away.
    if (m_level == VectorLevel::Avx512) {
        const std::ptrdiff_t stride = m_image.widthStep;
        const unsigned char* in = m_image.imageData + inRow * stride;
        const unsigned char* out = outRow >= 0 ? m_image.imageData + outRow * stride : nullptr;
        const auto step = out ? (m_squares ? StepRowsAvx512<true> : StepRowsAvx512<false>)
                              : (m_squares ? StepRowsAvx512<true, false> : StepRowsAvx512<false, false>);
        step(in, out, stride, rows, m_image.width, m_columns.data(), m_columnSquares.data());
        return;
    }
#endif
    // Scalar path: one row pair, or one added row, at a time.
    for (int r = 0; r < rows; ++r) {
        outRow >= 0 ? StepRow(inRow + r, outRow + r) : AddRow(inRow + r, true);
    }
}

}  // namespace tremova
