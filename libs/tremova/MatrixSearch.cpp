// Coarse grid and neighbour re-scoring over a matrix of top-left corners, then result picking.
#include "MatrixSearch.h"

#include "MatchMethods.h"
#include "MatchScorer.h"
#include "PeakPicker.h"
#include "ScoreMatrix.h"

#include <vector>

namespace tremova {

namespace {

template <typename T>
class MatrixSearch {
public:
    MatrixSearch(ScoreMatrix<T>& matrix, const MatchScorer& scorer, int method, int mode)
        : m_matrix(matrix), m_scorer(scorer), m_direction(method), m_mode(mode)
    {
    }

    void CoarseGrid(int sx, int sy)
    {
        const int mw = m_matrix.Width();
        const int mh = m_matrix.Height();
        if (m_mode == 0) {
            for (long long y = 0; y < mh; y += sy) {
                for (long long x = 0; x < mw; x += sx) {
                    Queue(static_cast<int>(x), static_cast<int>(y));
                }
                Flush();
            }
        } else if (m_mode == 1) {
            for (long long x = 0; x < mw; x += sx) {
                Queue(static_cast<int>(x), 0);
            }
        } else if (m_mode == 2) {
            for (long long y = 0; y < mh; y += sy) {
                Queue(0, static_cast<int>(y));
            }
        }
        Flush();
    }

    // Cells scored ahead of the visit point are met again later, so a good area grows right and down.
    void RescoreNeighbours(T candidate)
    {
        const int mw = m_matrix.Width();
        const int mh = m_matrix.Height();
        const bool rows = m_mode == 0 || m_mode == 1;
        const bool columns = m_mode == 0 || m_mode == 2;
        if (!rows && !columns) {
            return;
        }
        for (int y = 0; y < (columns ? mh : 1); ++y) {
            for (int x = 0; x < (rows ? mw : 1); ++x) {
                if (!m_direction.Passes(m_matrix.At(x, y), candidate)) {
                    continue;
                }
                for (int dy = columns ? -1 : 0; dy <= (columns ? 1 : 0); ++dy) {
                    for (int dx = rows ? -1 : 0; dx <= (rows ? 1 : 0); ++dx) {
                        if (dx != 0 || dy != 0) {
                            Queue(x + dx, y + dy);
                        }
                    }
                }
                Flush();
            }
        }
    }

private:
    // A cell already scored keeps its value: scoring it again would give the same.
    void Queue(int x, int y)
    {
        if (m_matrix.Contains(x, y) && !m_matrix.Scored(x, y)) {
            m_pending.push_back({x, y});
        }
    }

    void Flush()
    {
        m_scores.resize(m_pending.size());
        m_scorer.ScoreMany(m_pending.data(), static_cast<int>(m_pending.size()), m_scores.data());
        for (std::size_t i = 0; i < m_pending.size(); ++i) {
            m_matrix.Store(m_pending[i].x, m_pending[i].y, m_scores[i]);
        }
        m_pending.clear();
    }

    ScoreMatrix<T>& m_matrix;
    const MatchScorer& m_scorer;
    Direction m_direction;
    int m_mode;
    std::vector<MatchScorer::Position> m_pending;
    std::vector<T> m_scores;
};

template <typename T>
int RunMatrixSearch(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method, int mode,
                    float stepRatio, int minStep, T worst, T candidate, T accept, MatchResult* results,
                    int capacity)
{
    ScoreMatrix<T> matrix(image.width - templ.width + 1, image.height - templ.height + 1, worst);
    const MatchScorer scorer(image, templ, mask, method);
    MatrixSearch<T> search(matrix, scorer, method, mode);
    search.CoarseGrid(StepFromProduct(static_cast<float>(templ.width) * stepRatio, minStep),
                      StepFromProduct(static_cast<float>(templ.height) * stepRatio, minStep));
    search.RescoreNeighbours(candidate);
    return PickPeaks(matrix, method, accept, results, capacity);
}

}  // namespace

int MatchMatrixInt(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method, int searchMode,
                   float stepRatio, std::uint32_t candidate, std::uint32_t accept, MatchResult* results,
                   int capacity)
{
    if (image.width < templ.width || image.height < templ.height) {
        return -1;
    }
    return RunMatrixSearch<std::uint32_t>(image, templ, mask, method, searchMode, stepRatio, 2,
                                          WorstScoreInt(method, templ.width, templ.height), candidate, accept,
                                          results, capacity);
}

int MatchMatrixFloat(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method,
                     int searchMode, float stepRatio, float candidate, float accept, MatchResult* results,
                     int capacity)
{
    if (image.width < templ.width || image.height < templ.height) {
        return 0;
    }
    return RunMatrixSearch<float>(image, templ, mask, method, searchMode, stepRatio, 1,
                                  static_cast<float>(WorstScore(method, templ.width, templ.height)), candidate,
                                  accept, results, capacity);
}

}  // namespace tremova
