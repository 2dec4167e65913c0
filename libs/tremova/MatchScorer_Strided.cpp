// The strided path of MatchScorer: windows a stride apart on one row, scored side by side from the
// image's regrouped rows by the row kernels, each lane still adding its own window's pixels in walk order.
#include "MatchScorer.h"

#include "StrideRows.h"

#include <algorithm>

namespace tremova {

namespace {

// Positions i .. end - 1 on one row, x rising in multiples of the stride.
int StrideGroupEnd(const MatchScorer::Position* positions, int n, int i, int stride)
{
    int j = i + 1;
    while (j < n && positions[j].y == positions[i].y && positions[j].x > positions[j - 1].x &&
           (positions[j].x - positions[j - 1].x) % stride == 0) {
        ++j;
    }
    return j;
}

}  // namespace

void MatchScorer::ScoreStrided(StrideRows& rows, const Position* positions, int n, float* out) const
{
    const int stride = rows.Stride();
    const int lanes = m_level == VectorLevel::Avx512 ? kAvx512Lanes : (m_level == VectorLevel::Avx2 ? kAvx2Lanes : 0);
    if (lanes == 0 || stride < 3 || !HasLaneKernel() || n <= 0) {
        ScoreManyFloat(positions, n, out);
        return;
    }
    std::vector<RowBlock> blocks;  // x: the first lane's window; lanes lie a stride apart
    std::vector<int> others;       // indices left to ScoreMany
    for (int i = 0; i < n;) {
        const int j = StrideGroupEnd(positions, n, i, stride);
        if (j - i == 1) {
            others.push_back(i);  // no stride to share
        }
        // Even a vector of one cell costs less than the lone window's own walk or a share of scattered lanes.
        for (int k = i; j - i > 1 && k < j;) {
            const int x0 = positions[k].x;
            int end = k;
            while (end < j && positions[end].x < x0 + stride * lanes) {
                ++end;
            }
            blocks.push_back({x0, positions[k].y, k, end});
            k = end;
        }
        i = j;
    }
    // A pass shares each pixel's column offsets, so its vectors share their first lane's residue.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [stride](const RowBlock& a, const RowBlock& b) { return a.x % stride < b.x % stride; });
    StridedRuns strided;
    std::vector<std::uint32_t> sums;
    for (std::size_t b = 0; b < blocks.size();) {
        std::size_t e = b + 1;
        while (e < blocks.size() && e - b < static_cast<std::size_t>(kMaxRowVectors) &&
               blocks[e].x % stride == blocks[b].x % stride) {
            ++e;
        }
        if (b == 0 || blocks[b].x % stride != blocks[b - 1].x % stride) {
            MakeStridedRuns(rows, blocks[b].x % stride, strided);
        }
        ScoreStridedBlocks(rows, positions, blocks.data() + b, static_cast<int>(e - b), strided, sums, out);
        b = e;
    }
    if (!others.empty()) {
        std::vector<Position> left(others.size());
        std::vector<float> scores(others.size());
        for (std::size_t k = 0; k < others.size(); ++k) {
            left[k] = positions[others[k]];
        }
        ScoreManyFloat(left.data(), static_cast<int>(left.size()), scores.data());
        for (std::size_t k = 0; k < others.size(); ++k) {
            out[others[k]] = scores[k];
        }
    }
}

// The template's runs as the strided kernels walk them for windows at one residue: template column c of a
// window at residue r lies at Offset(r + c) from the window's own place in its residue's stretch.
void MatchScorer::MakeStridedRuns(const StrideRows& rows, int residue, StridedRuns& strided) const
{
    strided.offsets.resize(static_cast<std::size_t>(m_templWidth));
    for (int c = 0; c < m_templWidth; ++c) {
        strided.offsets[static_cast<std::size_t>(c)] = rows.Offset(residue + c);
    }
    strided.runs.resize(m_runs.size());
    strided.columns.resize(m_runs.size());
    strided.templHeight = 0;
    for (std::size_t r = 0; r < m_runs.size(); ++r) {
        const int row = static_cast<int>(m_runs[r].imageOffset / m_imageStride);
        const int start = static_cast<int>(m_runs[r].imageOffset % m_imageStride);
        strided.runs[r] = {row * rows.RowStep(), m_runs[r].templateStart, m_runs[r].length};
        strided.columns[r] = strided.offsets.data() + start;
        strided.templHeight = std::max(strided.templHeight, row + 1);
    }
}

// One pass of the strided row kernels over up to kMaxRowVectors blocks of one residue.
void MatchScorer::ScoreStridedBlocks(StrideRows& rows, const Position* positions, const RowBlock* blocks, int count,
                                     const StridedRuns& strided, std::vector<std::uint32_t>& sums, float* out) const
{
    const bool avx512 = m_level == VectorLevel::Avx512;
    const int lanes = avx512 ? kAvx512Lanes : kAvx2Lanes;
    const int stride = rows.Stride();
    const std::vector<TemplateRun>& runs = strided.runs;
    const std::vector<const std::ptrdiff_t*>& columns = strided.columns;
    const int templHeight = strided.templHeight;
    const bool centred = m_method == 5 || m_method == -5;
    float first[kMaxRowVectors * kAvx512Lanes];
    float second[kMaxRowVectors * kAvx512Lanes];
    float means[kMaxRowVectors * kAvx512Lanes] = {};
    RowInput input{{}, runs.data(), static_cast<int>(runs.size()), centred ? m_centred.data() : m_templFloat.data(),
                   centred ? means : nullptr, columns.data()};
    for (int v = 0; v < count; ++v) {
        const RowBlock& b = blocks[v];
        const unsigned char* regrouped = rows.Rows(b.y, templHeight);
        input.windows[v] = regrouped + static_cast<std::ptrdiff_t>(b.y) * rows.RowStep() + b.x / stride;
        if (centred) {
            const int cells = (positions[b.end - 1].x - b.x) / stride + 1;
            RowMeans(Window(b.x, b.y), cells, stride, sums, means + lanes * v);
        }
    }
    if (avx512) {
        RowSumsAvx512Strided(KernelSums(), input, count, first, second);
    } else {
        RowSumsAvx2Strided(KernelSums(), input, count, first, second);
    }
    for (int v = 0; v < count; ++v) {
        const RowBlock& b = blocks[v];
        for (int k = b.begin; k < b.end; ++k) {
            const int lane = lanes * v + (positions[k].x - b.x) / stride;
            out[k] = FinishScore(first[lane], second[lane]);
        }
    }
}

}  // namespace tremova
