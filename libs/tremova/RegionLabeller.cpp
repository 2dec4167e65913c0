// Two-pass union-find labelling of 8-connected regions.
#include "RegionLabeller.h"

namespace tremova {

namespace {

using Label = std::uint32_t;
// Marks a background cell in labels and an unnumbered root in region; provisional labels are taken
// from parent.size(), so they stay below it.
constexpr Label kNone = 0xFFFFFFFFu;

// Follows parent links to the root, pointing each visited entry at its grandparent on the way, so
// later lookups take fewer steps.
Label FindRoot(std::vector<Label>& parent, Label a)
{
    while (parent[a] != a) {
        parent[a] = parent[parent[a]];  // path halving keeps the trees flat
        a = parent[a];
    }
    return a;
}

// The smaller root becomes the parent, so every root is the earliest label in its set; uniting two
// labels that already share a root changes nothing.
void Unite(std::vector<Label>& parent, Label a, Label b)
{
    a = FindRoot(parent, a);
    b = FindRoot(parent, b);
    if (a < b) {
        parent[b] = a;
    } else if (b < a) {
        parent[a] = b;
    }
}

}  // namespace

RegionLabeller::RegionLabeller(const std::vector<std::uint8_t>& grid, int width, int height)
{
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<Label> labels(grid.size(), kNone);
    std::vector<Label> parent;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
            if (!grid[i]) {
                continue;
            }
            Label label = kNone;
            // Already labelled neighbours: left, and the three cells of the row above.
            const int dxs[] = {-1, -1, 0, 1};
            const int dys[] = {0, -1, -1, -1};
            for (int n = 0; n < 4; ++n) {
                const int nx = x + dxs[n];
                const int ny = y + dys[n];
                // Only the row above is looked at, so ny can never reach height and needs no upper
                // check.
                if (nx < 0 || ny < 0 || nx >= width) {
                    continue;
                }
                const Label other = labels[static_cast<std::size_t>(ny) * w + static_cast<std::size_t>(nx)];
                if (other == kNone) {
                    continue;
                }
                // The first labelled neighbour gives the cell its label; every further one is
                // united with it, merging regions that meet at this cell.
                if (label == kNone) {
                    label = other;
                } else {
                    Unite(parent, label, other);
                }
            }
            if (label == kNone) {
                // A fresh label equals its own index in parent, so it starts as a root.
                label = static_cast<Label>(parent.size());
                parent.push_back(label);
            }
            labels[i] = label;
        }
    }

    // Number regions by their first cell in raster order and count their cells.
    std::vector<Label> region(parent.size(), kNone);
    std::vector<std::size_t> sizes;
    // Rewrites each label in place as its region number, counting up in the order each root is
    // first met.
    for (Label& label : labels) {
        if (label == kNone) {
            continue;
        }
        Label& r = region[FindRoot(parent, label)];
        if (r == kNone) {
            r = static_cast<Label>(sizes.size());
            sizes.push_back(0);
        }
        label = r;
        ++sizes[r];
    }
    // Prefix sums of the sizes: sizes {3, 2} give starts {0, 3, 5}, so region j owns
    // m_pixels[m_starts[j]] up to m_starts[j+1].
    m_starts.assign(sizes.size() + 1, 0);
    for (std::size_t j = 0; j < sizes.size(); ++j) {
        m_starts[j + 1] = m_starts[j] + sizes[j];
    }
    m_pixels.resize(m_starts.back());
    // A write cursor per region; a raster scan keeps each region's pixels in raster order.
    std::vector<std::size_t> fill(m_starts.begin(), m_starts.end() - 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Label r = labels[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)];
            if (r != kNone) {
                m_pixels[fill[r]++] = {x, y};
            }
        }
    }
}

}  // namespace tremova
