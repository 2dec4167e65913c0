// Coarse grid and neighbour re-scoring over a matrix of top-left corners, then result picking.
#include "MatrixSearch.h"

#include "MatchMethods.h"
#include "MatchScorer.h"
#include "PeakPicker.h"
#include "ScoreMatrix.h"

namespace tremova {

namespace {

template <typename T>
struct MatrixSearch {
    ScoreMatrix<T>& matrix;
    const MatchScorer& scorer;
    Direction direction;
    int mode;

    void Score(int x, int y)
    {
        if (matrix.Contains(x, y)) {
            matrix.ScoreOnce(x, y, [this](int cx, int cy) { return scorer.Score<T>(cx, cy); });
        }
    }

    void CoarseGrid(int sx, int sy)
    {
        const int mw = matrix.Width();
        const int mh = matrix.Height();
        if (mode == 0) {
            for (long long y = 0; y < mh; y += sy) {
                for (long long x = 0; x < mw; x += sx) {
                    Score(static_cast<int>(x), static_cast<int>(y));
                }
            }
        } else if (mode == 1) {
            for (long long x = 0; x < mw; x += sx) {
                Score(static_cast<int>(x), 0);
            }
        } else if (mode == 2) {
            for (long long y = 0; y < mh; y += sy) {
                Score(0, static_cast<int>(y));
            }
        }
    }

    // Cells scored ahead of the visit point are met again later, so a good area grows right and down.
    void RescoreNeighbours(T candidate)
    {
        const int mw = matrix.Width();
        const int mh = matrix.Height();
        if (mode == 0) {
            for (int y = 0; y < mh; ++y) {
                for (int x = 0; x < mw; ++x) {
                    if (!direction.Passes(matrix.At(x, y), candidate)) {
                        continue;
                    }
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            if (dx != 0 || dy != 0) {
                                Score(x + dx, y + dy);
                            }
                        }
                    }
                }
            }
        } else if (mode == 1) {
            for (int x = 0; x < mw; ++x) {
                if (direction.Passes(matrix.At(x, 0), candidate)) {
                    Score(x - 1, 0);
                    Score(x + 1, 0);
                }
            }
        } else if (mode == 2) {
            for (int y = 0; y < mh; ++y) {
                if (direction.Passes(matrix.At(0, y), candidate)) {
                    Score(0, y - 1);
                    Score(0, y + 1);
                }
            }
        }
    }
};

template <typename T>
int RunMatrixSearch(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method, int mode,
                    float stepRatio, int minStep, T worst, T candidate, T accept, MatchResult* results,
                    int capacity)
{
    ScoreMatrix<T> matrix(image.width - templ.width + 1, image.height - templ.height + 1, worst);
    const MatchScorer scorer(image, templ, mask, method);
    MatrixSearch<T> search{matrix, scorer, Direction(method), mode};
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
