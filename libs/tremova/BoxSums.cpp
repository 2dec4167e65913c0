// Window sums of pixels and squares carried from row to row through column sums.
#include "BoxSums.h"

#include <algorithm>
#include <cstdlib>

namespace tremova {

BoxSums::BoxSums(const ZkImageData& image, int w, int h)
    : m_image(image), m_w(w), m_h(h), m_cellsPerRow(image.width - w + 1)
{
}

const BoxSums::Kept* BoxSums::Find(int y) const
{
    for (const Kept& kept : m_kept) {
        if (kept.y == y) {
            return &kept;
        }
    }
    return nullptr;
}

std::int64_t BoxSums::Cost(int y) const
{
    if (Find(y)) {
        return 0;
    }
    const std::int64_t fresh = m_h / 8 + 1;
    const std::int64_t steps = m_y >= 0 ? 2 * std::abs(y - m_y) : fresh;
    return (std::min(steps, fresh) + 2) * m_image.width;
}

void BoxSums::Row(int y, const std::uint32_t** sums, const std::uint32_t** squares)
{
    const Kept* found = Find(y);
    if (!found) {
        MoveTo(y);
        Kept& kept = m_kept[m_next];
        m_next = (m_next + 1) % kKeptRows;
        kept.y = y;
        kept.sums.resize(static_cast<std::size_t>(m_cellsPerRow));
        kept.squares.resize(static_cast<std::size_t>(m_cellsPerRow));
        std::uint32_t sum = 0;
        std::uint32_t square = 0;
        for (int c = 0; c < m_w; ++c) {
            sum += m_columns[static_cast<std::size_t>(c)];
            square += m_columnSquares[static_cast<std::size_t>(c)];
        }
        for (int x = 0;; ++x) {  // the unsigned sums wrap alike on both sides of each step
            kept.sums[static_cast<std::size_t>(x)] = sum;
            kept.squares[static_cast<std::size_t>(x)] = square;
            if (x + 1 == m_cellsPerRow) {
                break;
            }
            sum += m_columns[static_cast<std::size_t>(x + m_w)] - m_columns[static_cast<std::size_t>(x)];
            square += m_columnSquares[static_cast<std::size_t>(x + m_w)] - m_columnSquares[static_cast<std::size_t>(x)];
        }
        found = &kept;
    }
    *sums = found->sums.data();
    *squares = found->squares.data();
}

// Carries the column sums up or down while that is cheaper than summing the h rows afresh.
void BoxSums::MoveTo(int y)
{
    if (m_y >= 0 && 2 * std::abs(y - m_y) < m_h) {
        for (; m_y < y; ++m_y) {
            AddRow(m_y + m_h, true);
            AddRow(m_y, false);
        }
        for (; m_y > y; --m_y) {
            AddRow(m_y - 1, true);
            AddRow(m_y + m_h - 1, false);
        }
        return;
    }
    m_columns.assign(static_cast<std::size_t>(m_image.width), 0);
    m_columnSquares.assign(static_cast<std::size_t>(m_image.width), 0);
    for (int r = 0; r < m_h; ++r) {
        AddRow(y + r, true);
    }
    m_y = y;
}

namespace {

// Adds (or takes away) one image row's pixels and squares; the unsigned sums wrap alike both ways.
template <bool kAdd>
__attribute__((always_inline)) inline void AddRowBody(const unsigned char* __restrict p, int n,
                                                      std::uint32_t* __restrict columns,
                                                      std::uint32_t* __restrict squares)
{
    for (int c = 0; c < n; ++c) {
        const std::uint32_t v = p[c];
        if (kAdd) {
            columns[c] += v;
            squares[c] += v * v;
        } else {
            columns[c] -= v;
            squares[c] -= v * v;
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
template <bool kAdd>
__attribute__((target("avx512f,avx512bw"))) void AddRowAvx512(const unsigned char* p, int n, std::uint32_t* columns,
                                                              std::uint32_t* squares)
{
    AddRowBody<kAdd>(p, n, columns, squares);
}
#endif

}  // namespace

void BoxSums::AddRow(int imageRow, bool add)
{
    const unsigned char* p = m_image.imageData + static_cast<std::ptrdiff_t>(imageRow) * m_image.widthStep;
    std::uint32_t* columns = m_columns.data();
    std::uint32_t* squares = m_columnSquares.data();
#if defined(__x86_64__) || defined(__i386__)
    if (m_level == VectorLevel::Avx512) {
        add ? AddRowAvx512<true>(p, m_image.width, columns, squares)
            : AddRowAvx512<false>(p, m_image.width, columns, squares);
        return;
    }
#endif
    add ? AddRowBody<true>(p, m_image.width, columns, squares) : AddRowBody<false>(p, m_image.width, columns, squares);
}

}  // namespace tremova
