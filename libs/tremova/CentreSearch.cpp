// Grid, step-halving descent and best-centre pick over a memo of template-centre scores.
#include "CentreSearch.h"

#include "MatchMethods.h"
#include "MatchScorer.h"
#include "ScoreMatrix.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace tremova {

namespace {

// The memo covers only the centre range (cells outside it are never scored), indexed by top-left corner.
template <typename T>
class CentreSearch {
public:
    // The memo has one cell per top-left corner where the template fits inside the image, every
    // cell starting at worst. Centre and corner differ by half the template size, rounded down:
    // for an image 100x80 and a template 21x11 the memo is 80x70 and centre (10, 5) is corner (0,
    // 0).
    CentreSearch(const ZkImageData& image, ZkImage searchMask, const ZkImageData& templ, ZkImage mask,
                 int method, T worst)
        : m_matrix(image.width - templ.width + 1, image.height - templ.height + 1, worst),
          m_scorer(image, templ, mask, method), m_searchMask(searchMask), m_direction(method),
          m_halfW(templ.width / 2), m_halfH(templ.height / 2)
    {
    }

    // The centre range runs from half the template size to the last corner plus that half: with
    // template width 21 and memo width 80, centres x span 10 to 89.
    int MinX() const { return m_halfW; }
    int MinY() const { return m_halfH; }
    int MaxX() const { return m_matrix.Width() - 1 + m_halfW; }
    int MaxY() const { return m_matrix.Height() - 1 + m_halfH; }

    // Each row of grid centres is scored as one group: with a step of 1 its windows are neighbours,
    // which the scorer reads fastest. Scores depend only on the position, so the order is free.
    void Grid(int left, int top, int right, int bottom, int sx, int sy)
    {
        // Cleared rather than rebuilt on each row, so their storage is reused across rows.
        std::vector<MatchScorer::Position> row;
        std::vector<T> scores;
        // Next stops at INT_MAX instead of wrapping, so the loop ends past bottom.
        for (int cy = top; cy <= bottom; cy = Next(cy, sy)) {
            row.clear();
            for (int cx = left; cx <= right; cx = Next(cx, sx)) {
                // Centres where the search mask is zero are never stored here, so PickBest skips
                // them unless a descent scores them.
                if (Selected(cx, cy)) {
                    row.push_back({cx - m_halfW, cy - m_halfH});
                }
            }
            // One score slot per position; a row with no selected centre still calls ScoreMany,
            // with a count of 0.
            scores.resize(row.size());
            m_scorer.ScoreMany(row.data(), static_cast<int>(row.size()), scores.data());
            for (std::size_t i = 0; i < row.size(); ++i) {
                m_matrix.Store(row[i].x, row[i].y, scores[i]);
            }
        }
    }

    // Walks the same grid Grid scored, and only cells strictly better than the threshold start a
    // descent. The first neighbours are half a grid step away, so a descent searches between grid
    // cells: steps 6 and 4 start it at 3 and 2.
    void DescendFromGrid(int left, int top, int right, int bottom, int sx, int sy, T threshold)
    {
        for (int cx = left; cx <= right; cx = Next(cx, sx)) {
            for (int cy = top; cy <= bottom; cy = Next(cy, sy)) {
                if (m_direction.Better(m_matrix.At(cx - m_halfW, cy - m_halfH), threshold)) {
                    Descend(cx, cy, sx / 2, sy / 2);
                }
            }
        }
    }

    // The first cell in column order (x outer, y inner) strictly better than the threshold and than
    // every cell before it: the best score, and among equal ones the smallest x, then the smallest y.
    // Scanned in memory order, with that tie rule.
    int PickBest(T threshold, MatchResult* result) const
    {
        bool found = false;
        T best = threshold;
        int bestX = 0;
        int bestY = 0;
        for (int y = 0; y < m_matrix.Height(); ++y) {
            if (!m_matrix.RowScored(y)) {
                continue;
            }
            for (int x = 0; x < m_matrix.Width(); ++x) {
                if (!m_matrix.Scored(x, y)) {
                    continue;
                }
                const T value = m_matrix.At(x, y);
                // Rows are scanned outer, so an equal value in a later row replaces the best only
                // with a smaller x. For equal values at (5, 2) then (3, 7), (3, 7) wins; a later
                // (3, 9) does not.
                if (m_direction.Better(value, best) || (found && value == best && x < bestX)) {
                    found = true;
                    best = value;
                    bestX = x;
                    bestY = y;
                }
            }
        }
        // When nothing beats the threshold, *result is left unwritten.
        if (!found) {
            return 0;
        }
        *result = {static_cast<double>(bestX + m_halfW), static_cast<double>(bestY + m_halfH),
                   static_cast<double>(best)};
        return 1;
    }

private:
    // Saturates instead of overflowing: a value of INT_MAX - 1 with step 4 gives INT_MAX.
    static int Next(int value, int step) { return value > INT_MAX - step ? INT_MAX : value + step; }

    // Takes long long so neighbours at x plus or minus a step are range-checked before any
    // narrowing to int.
    bool InRange(long long cx, long long cy) const
    {
        return cx >= MinX() && cx <= MaxX() && cy >= MinY() && cy <= MaxY();
    }
    // The search mask is read at the centre, not the corner, with rows widthStep bytes apart; a
    // null mask selects every centre.
    bool Selected(int cx, int cy) const
    {
        return !m_searchMask ||
               m_searchMask->imageData[static_cast<std::ptrdiff_t>(cy) * m_searchMask->widthStep + cx] != 0;
    }

    // Neighbours outside the centre range or the search mask read as worst, so the descent never
    // moves onto them. Other cells are scored at most once through the memo.
    T LazyScore(long long cx, long long cy)
    {
        if (!InRange(cx, cy) || !Selected(static_cast<int>(cx), static_cast<int>(cy))) {
            return m_matrix.Worst();
        }
        return m_matrix.ScoreOnce(static_cast<int>(cx) - m_halfW, static_cast<int>(cy) - m_halfH,
                                  [this](int x, int y) { return m_scorer.Score<T>(x, y); });
    }

    // Scores the neighbours the lazy reads would score, as one group (scores depend only on position).
    void ScoreAhead(const long long* nx, const long long* ny, int n)
    {
        // Eight slots are enough: each descent step offers at most eight neighbours.
        MatchScorer::Position pending[8];
        int count = 0;
        for (int k = 0; k < n; ++k) {
            if (InRange(nx[k], ny[k]) && Selected(static_cast<int>(nx[k]), static_cast<int>(ny[k]))) {
                const int x = static_cast<int>(nx[k]) - m_halfW;
                const int y = static_cast<int>(ny[k]) - m_halfH;
                // Cells already in the memo are left out, so no position is scored twice.
                if (!m_matrix.Scored(x, y)) {
                    pending[count++] = {x, y};
                }
            }
        }
        T scores[8];
        m_scorer.ScoreMany(pending, count, scores);
        for (int k = 0; k < count; ++k) {
            m_matrix.Store(pending[k].x, pending[k].y, scores[k]);
        }
    }

    // Moves to the strictly best neighbour at the half steps, halving them after each move; among
    // equal values the earlier neighbour, and the current cell over all of them, wins.
    void Descend(long long x, long long y, int a, int b)
    {
        // The walk starts from the current cell's score, so a neighbour must be strictly better to
        // be taken. The starting cell is a grid cell that was scored already.
        T best = m_matrix.At(static_cast<int>(x) - m_halfW, static_cast<int>(y) - m_halfH);
        while (a != 0 || b != 0) {
            long long nx[8];
            long long ny[8];
            int n = 0;
            auto add = [&](long long px, long long py) {
                nx[n] = px;
                ny[n] = py;
                ++n;
            };
            // With both half steps at least 1 there are eight neighbours: diagonals, then
            // vertical, then horizontal. Only a strictly better value replaces the best, so this
            // order settles ties. Once one step has halved to 0, only the other axis is searched.
            if (a >= 1 && b >= 1) {
                add(x + a, y + b), add(x - a, y + b), add(x - a, y - b), add(x + a, y - b);
                add(x, y - b), add(x, y + b), add(x - a, y), add(x + a, y);
            } else if (a >= 1) {
                add(x + a, y), add(x - a, y);
            } else {
                add(x, y + b), add(x, y - b);
            }
            ScoreAhead(nx, ny, n);
            int move = -1;
            for (int k = 0; k < n; ++k) {
                const T value = LazyScore(nx[k], ny[k]);
                if (m_direction.Better(value, best)) {
                    best = value;
                    move = k;
                }
            }
            // A step with no better neighbour ends the descent even if the steps could still
            // halve.
            if (move < 0) {
                return;
            }
            x = nx[move];
            y = ny[move];
            // Halving after each move ends the walk after the step 1: a start at 4 moves at most
            // at 4, 2 and 1.
            a /= 2;
            b /= 2;
        }
    }

    ScoreMatrix<T> m_matrix;
    MatchScorer m_scorer;
    ZkImage m_searchMask;
    // Decides, for the method, which of two scores is better.
    Direction m_direction;
    int m_halfW;
    int m_halfH;
};

template <typename T>
int RunMasked(const ZkImageData& image, ZkImage searchMask, const ZkImageData& templ, ZkImage mask, int method,
              float stepRatio, T worst, T threshold, MatchResult* result)
{
    // Returned before the memo is built, since its size would be zero or negative.
    if (image.width < templ.width || image.height < templ.height) {
        return -1;
    }
    CentreSearch<T> search(image, searchMask, templ, mask, method, worst);
    // The step is the template size times the ratio, with 2 passed as the least step.
    const int sx = StepFromProduct(static_cast<float>(templ.width) * stepRatio, 2);
    const int sy = StepFromProduct(static_cast<float>(templ.height) * stepRatio, 2);
    search.Grid(search.MinX(), search.MinY(), search.MaxX(), search.MaxY(), sx, sy);
    search.DescendFromGrid(search.MinX(), search.MinY(), search.MaxX(), search.MaxY(), sx, sy, threshold);
    return search.PickBest(threshold, result);
}

}  // namespace

int MatchMaskedInt(const ZkImageData& image, ZkImage searchMask, const ZkImageData& templ, ZkImage mask,
                   int method, float stepRatio, std::uint32_t threshold, MatchResult* result)
{
    return RunMasked<std::uint32_t>(image, searchMask, templ, mask, method, stepRatio,
                                    WorstScoreInt(method, templ.width, templ.height), threshold, result);
}

int MatchMaskedFloat(const ZkImageData& image, ZkImage searchMask, const ZkImageData& templ, ZkImage mask,
                     int method, float stepRatio, float threshold, MatchResult* result)
{
    return RunMasked<float>(image, searchMask, templ, mask, method, stepRatio,
                            static_cast<float>(WorstScore(method, templ.width, templ.height)), threshold,
                            result);
}

int SearchBestMatch(const ZkImageData& image, ZkImage searchMask, const ZkImageData& templ, ZkImage mask,
                    int method, long long left, long long top, long long right, long long bottom, int stepX,
                    int stepY, double threshold, MatchResult* result)
{
    if (image.width < templ.width || image.height < templ.height) {
        return -1;
    }
    // The worst score is rounded to float precision before it is held as a double.
    const double worst = static_cast<float>(WorstScore(method, templ.width, templ.height));
    CentreSearch<double> search(image, searchMask, templ, mask, method, worst);
    const long long l = std::max<long long>(left, search.MinX());
    const long long t = std::max<long long>(top, search.MinY());
    const long long r = std::min<long long>(right, search.MaxX());
    const long long b = std::min<long long>(bottom, search.MaxY());
    if (l > r || t > b) {
        return 0;  // the window holds no centre that keeps the template inside the image
    }
    const auto li = static_cast<int>(l), ti = static_cast<int>(t), ri = static_cast<int>(r), bi = static_cast<int>(b);
    search.Grid(li, ti, ri, bi, stepX, stepY);
    // With both steps 1 the grid has scored every centre in the window already, so there is
    // nothing to descend to. With one step of 1 the descent runs along the other axis only.
    if (stepX > 1 || stepY > 1) {
        search.DescendFromGrid(li, ti, ri, bi, stepX, stepY, threshold);
    }
    return search.PickBest(threshold, result);
}

}  // namespace tremova
