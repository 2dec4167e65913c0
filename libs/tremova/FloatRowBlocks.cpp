// Blocks of a row's cells scored through the float rows.
#include "FloatRowBlocks.h"

#include "MatchScorer.h"
#include "ScoreTerms.h"
#include "WindowSums.h"

#include <algorithm>

namespace tremova {

namespace {

// Template pixels up to which products take the exact integer sums first, as the whole-row search does.
constexpr int kExactProductsArea = 32 * 32;
// Cells of a block that must need a score before the block is scored whole: a block costs about what
// this many cells cost one by one.
constexpr int kBlockCost = 40;
// A centred product's cell scored alone costs about this many times a product's (its mean, and products
// of deviations rounded apart from their sums).
constexpr int kCentredCellCost = 4;
// A small template's centred cells scored one by one spend more on each window's mean and set-up: their
// blocks pay from fewer cells (on photographs, 16 against 40 took a third less time with 32 x 32
// templates, and twice the time with 128 x 128 ones).
constexpr int kSmallCentredArea = 32 * 32;
constexpr int kSmallCentredBlockCost = 16;

}  // namespace

std::unique_ptr<FloatRowBlocks> FloatRowBlocks::For(const ZkImageData& image, const ZkImageData& templ,
                                                    const MatchScorer& scorer, int method)
{
    const int cellsPerRow = image.width - templ.width + 1;
    if ((method != 4 && method != 5) || !FloatRows::Usable(method, cellsPerRow)) {
        return nullptr;
    }
    if (method == 5 && (!scorer.WholeTemplate() || static_cast<std::uint64_t>(scorer.Count()) * 255 >= kExactFloatLimit)) {
        return nullptr;
    }
    return std::make_unique<FloatRowBlocks>(image, templ, scorer, method);
}

int FloatRowBlocks::Cost() const
{
    return m_method == 5 && m_scorer.Count() <= kSmallCentredArea ? kSmallCentredBlockCost : kBlockCost;
}

// A cell scored alone costs about a vector operation per sixteen template pixels. Getting a row ready
// converts its new image rows and slides the exact sums' column sums down to it (about four passes over
// each row, in vectors of sixteen pixels), where it lies less than half the template's height below
// the last row, and adds the template's height of rows otherwise; the centred products' means slide
// their column sums as well and take a scalar pass for their prefix sums.
int FloatRowBlocks::RowCost(int y) const
{
    const int last = m_rows ? m_rows->PreparedRow() : -1;
    if (y == last) {
        return 0;
    }
    const std::int64_t width = m_image.width;
    const std::int64_t rows = last >= 0 && y > last && 2 * (y - last) < m_templ.height ? y - last : m_templ.height;
    std::int64_t operations = rows * width * 4 / 16 + width / 4;
    if (m_method == 5) {
        operations += rows * width * 2 / 16 + width;
    }
    const std::int64_t cellCost = static_cast<std::int64_t>(std::max(m_scorer.Count(), 1)) * (m_method == 5 ? kCentredCellCost : 1);
    return static_cast<int>(std::min<std::int64_t>(operations * 16 / cellCost, 1 << 30));
}

void FloatRowBlocks::Decide(int y, int x0, float* value, std::uint8_t* bounded)
{
    if (!m_rows) {
        m_rows = std::make_unique<FloatRows>(m_image, m_scorer.Pixels(), m_scorer.Runs(), m_templ.width, m_templ.height,
                                             m_method);
        if (m_method == 5) {
            m_rows->UseCentredTemplate(m_scorer.Centred());
        } else if (m_scorer.Count() <= kExactProductsArea && WindowSums::Usable(m_templ, m_scorer.WholeTemplate())) {
            m_rows->UseExactSums(m_templ);
        }
    }
    m_rows->ScoreBlock(y, x0, value);
    std::fill(bounded + x0, bounded + x0 + Width(), std::uint8_t{0});
}

}  // namespace tremova
