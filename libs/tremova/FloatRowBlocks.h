// Blocks of a row's cells scored through the float rows, for the flood of a search that scores its
// cells directly.
#pragma once

#include "FloatRows.h"
#include "FloodVisit.h"

#include <memory>

namespace tremova {

class MatchScorer;

/// Scores of 128 neighbouring cells at once, the bits the scorer gives them (FloatRows), never bounds.
/// The float rows are built at the first block. Borrows the images and the scorer; one thread.
class FloatRowBlocks : public FloodBlocks<float> {
public:
    /// Null where the float rows do not take the method, the template or the level.
    static std::unique_ptr<FloatRowBlocks> For(const ZkImageData& image, const ZkImageData& templ,
                                               const MatchScorer& scorer, int method);

    FloatRowBlocks(const ZkImageData& image, const ZkImageData& templ, const MatchScorer& scorer, int method)
        : m_image(image), m_templ(templ), m_scorer(scorer), m_method(method)
    {
    }

    int Width() const override { return FloatRows::kBlockWindows; }
    int Cost() const override;
    int RowCost(int y) const override;
    void Decide(int y, int x0, float* value, std::uint8_t* bounded) override;

private:
    const ZkImageData& m_image;
    const ZkImageData& m_templ;
    const MatchScorer& m_scorer;
    int m_method;
    std::unique_ptr<FloatRows> m_rows;
};

}  // namespace tremova
