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
    return kBlockCost;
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
