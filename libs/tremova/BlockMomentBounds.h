// Two-sided bounds of the cross-correlation score from the means and spreads of template and image blocks.
#pragma once

#include "BlockBoundTerms.h"
#include "LargeBuffer.h"
#include "MatchScorer.h"
#include "VectorLevel.h"
#include "tremova.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace tremova {

/// The template is cut into blocks b of n_b pixels. Over one block, sum t i = T_b I_b / n_b + sum (t - t_b)(i - i_b)
/// with t_b, i_b the block means, and the second term lies within +- sqrt(V_b W_b) (Cauchy-Schwarz), V_b and
/// W_b the template's and the image's sums of squared deviations over the block. The image side comes from
/// planes of exact integer box sums, built by tiles of rows when needed into a ring of rows, so a cell costs
/// two products per block instead of one per pixel, and the bounds prove that a cell passes a threshold as well
/// as that it fails. Method 4 only; borrows the images; one thread.
class BlockMomentBounds {
    // Plane rows are written whole before they are read, so the planes skip the zero fill (and its page
    // faults over rows no cell needs).
    using Plane = std::vector<float, UnfilledLargeBufferAllocator<float>>;

public:
    /// Blocks of blockSide x blockSide pixels (the last block of a row or column takes the rest). Usable()
    /// is false for other methods, template masks that leave pixels out, or templates too small for two
    /// blocks.
    BlockMomentBounds(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method, int blockSide);

    bool Usable() const { return m_usable; }
    /// lo <= score <= hi for n top-left corners inside the image, the score being the single-precision sum
    /// the pixel walk forms.
    void Bound(const MatchScorer::Position* positions, int n, float* lo, float* hi);

private:
    friend class MomentTiles;  // pools the planes over tiles of cells

    struct TileColumns {
        std::vector<std::uint32_t> sums;     // over the box's rows, per column of a tile's span: i
        std::vector<std::uint32_t> squares;  // and i^2
    };
    struct Shape {
        int width;
        int height;
        int planeWidth;     // image positions whose box of this shape stays inside the image
        int tiles;          // of each plane row
        std::size_t slots;  // rows of the ring
        Plane sums;         // I: exact box sums of i, slot by slot
        Plane spread;       // at least sqrt(n W) of the box
        std::vector<int> tileRows;  // per slot and tile: the plane row built there, or -1
        int states;                   // column sums kept per tile: one per block row of the shape, and a spare
        std::vector<TileColumns> columns;  // per tile and state
        std::vector<int> columnsRow;  // per tile and state: the plane row its column sums belong to, or -1
        std::vector<std::uint64_t> columnsUse;  // per tile and state: when it was last built from
    };
    struct Block {
        int dx;
        int dy;
        int shape;
    };
    // Neighbouring blocks of one block row and shape, m_blocks[first .. last - 1]: they read one plane row,
    // so one check of its tiles serves them all.
    struct BlockRun {
        int dy;
        int shape;
        int dxFirst;
        int dxLast;
        int first;
        int last;
    };

    void BuildTile(Shape& shape, int y, int tile);
    TileColumns& ColumnsFor(Shape& shape, int y, int tile, int span);
    std::size_t PlaneRow(Shape& shape, int y, std::size_t slot, int x, int count);

    const ZkImageData& m_image;
    VectorLevel m_level = ActiveVectorLevel();
    bool m_usable = false;
    int m_count = 0;  // template pixels
    std::vector<Shape> m_shapes;
    std::vector<Block> m_blocks;
    std::vector<BlockRun> m_runs;
    std::vector<float> m_weights;  // per block: T_b / n_b
    std::vector<float> m_spreads;  // per block: at least sqrt(V_b / n_b)
    BlockBoundTerms m_terms{};     // of the blocks and the template's pixels, once per search
    std::uint64_t m_builds = 0;            // tiles built so far
    std::vector<std::uint32_t> m_prefix;   // box-building scratch: prefix sums of the columns
    std::vector<std::uint32_t> m_prefixSq;
    std::vector<const float*> m_sumRows;   // a group's rows, block by block
    std::vector<const float*> m_spreadRows;
    // With vectors, a group's rows run by run: the first block's, the others a block side apart.
    int m_side = 0;
    std::vector<int> m_runBlocks;  // per run: its blocks
    std::vector<const float*> m_runSums;
    std::vector<const float*> m_runSpreads;
};

}  // namespace tremova
