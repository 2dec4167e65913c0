// The searches against plain, cell-by-cell versions of the same algorithms on random scenes: scoring
// in groups, skipping cells already scored and the memo over the centre range must change no result.
#include "CentreSearch.h"
#include "MatchMethods.h"
#include "MatchScorer.h"
#include "MatrixSearch.h"
#include "PeakPicker.h"
#include "TestImages.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace tremova_test;
using tremova::Direction;
using tremova::MatchScorer;
using tremova::ScoreMatrix;

namespace {

// Coarse grid, then every cell in raster order re-scores its neighbours when it passes.
// cells, when given, receives the number of cells the visit reached: the grid and every neighbour scored.
template <typename T>
int PlainMatrixSearch(const TestImage& image, const TestImage& templ, int method, int mode, int step, T worst,
                      T candidate, T accept, MatchResult* results, int capacity, int stepY = 0,
                      std::int64_t* cells = nullptr, ZkImage mask = nullptr)
{
    stepY = stepY > 0 ? stepY : step;
    ScoreMatrix<T> m(image.Width() - templ.Width() + 1, image.Height() - templ.Height() + 1, worst);
    const MatchScorer scorer(image.Rec(), templ.Rec(), mask, method);
    const Direction direction(method);
    auto score = [&](int x, int y) {
        if (m.Contains(x, y)) {
            m.Store(x, y, scorer.Score<T>(x, y));
        }
    };
    const int rows = mode == 1 ? 1 : m.Height();
    const int cols = mode == 2 ? 1 : m.Width();
    for (int y = 0; y < rows; y += stepY) {
        for (int x = 0; x < cols; x += step) {
            score(x, y);
        }
    }
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            if (!direction.Passes(m.At(x, y), candidate)) {
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx || dy) && (mode == 0 || (mode == 1 && dy == 0) || (mode == 2 && dx == 0))) {
                        score(x + dx, y + dy);
                    }
                }
            }
        }
    }
    if (cells) {
        *cells = m.ScoredCount();
    }
    return tremova::PickPeaks(m, method, accept, results, capacity);
}

// A W x H matrix of centres; the lazy read scores a cell whenever it still holds the worst score.
struct PlainCentreSearch {
    const TestImage& image;
    const TestImage* sceneMask;
    const TestImage& templ;
    int method;
    std::vector<double> cells;
    std::vector<std::uint8_t> scored;
    double worst;
    Direction direction{method};
    MatchScorer scorer{image.Rec(), templ.Rec(), nullptr, method};

    PlainCentreSearch(const TestImage& i, const TestImage* s, const TestImage& t, int m, double w)
        : image(i), sceneMask(s), templ(t), method(m),
          cells(static_cast<std::size_t>(i.Width()) * i.Height(), w), scored(cells.size(), 0), worst(w)
    {
    }
    int Hw() const { return templ.Width() / 2; }
    int Hh() const { return templ.Height() / 2; }
    bool Allowed(int cx, int cy) const
    {
        return cx >= Hw() && cy >= Hh() && cx <= image.Width() - templ.Width() + Hw() &&
               cy <= image.Height() - templ.Height() + Hh() && (!sceneMask || sceneMask->At(cx, cy));
    }
    double& Cell(int cx, int cy) { return cells[static_cast<std::size_t>(cy) * image.Width() + cx]; }
    void Store(int cx, int cy)
    {
        Cell(cx, cy) = scorer.ScoreDouble(cx - Hw(), cy - Hh());
        scored[static_cast<std::size_t>(cy) * image.Width() + cx] = 1;
    }
    double Lazy(int cx, int cy)
    {
        if (!Allowed(cx, cy)) {
            return worst;
        }
        if (Cell(cx, cy) == worst) {
            Store(cx, cy);
        }
        return Cell(cx, cy);
    }
    void Descend(int x, int y, int a, int b)
    {
        double best = Cell(x, y);
        while (a || b) {
            std::vector<std::pair<int, int>> order;
            if (a >= 1 && b >= 1) {
                order = {{x + a, y + b}, {x - a, y + b}, {x - a, y - b}, {x + a, y - b},
                         {x, y - b},     {x, y + b},     {x - a, y},     {x + a, y}};
            } else if (a >= 1) {
                order = {{x + a, y}, {x - a, y}};
            } else {
                order = {{x, y + b}, {x, y - b}};
            }
            int move = -1;
            for (int k = 0; k < static_cast<int>(order.size()); ++k) {
                const double v = Lazy(order[k].first, order[k].second);
                if (direction.Better(v, best)) {
                    best = v;
                    move = k;
                }
            }
            if (move < 0) {
                return;
            }
            x = order[move].first;
            y = order[move].second;
            a /= 2;
            b /= 2;
        }
    }
    int Run(int left, int top, int right, int bottom, int sx, int sy, bool descend, double threshold, MatchResult* r)
    {
        for (int cx = left; cx <= right; cx += sx) {
            for (int cy = top; cy <= bottom; cy += sy) {
                if (!sceneMask || sceneMask->At(cx, cy)) {
                    Store(cx, cy);
                }
            }
        }
        for (int cx = left; descend && cx <= right; cx += sx) {
            for (int cy = top; cy <= bottom; cy += sy) {
                if (direction.Better(Cell(cx, cy), threshold)) {
                    Descend(cx, cy, sx / 2, sy / 2);
                }
            }
        }
        bool found = false;
        double best = threshold;
        for (int x = 0; x < image.Width(); ++x) {
            for (int y = 0; y < image.Height(); ++y) {
                if (scored[static_cast<std::size_t>(y) * image.Width() + x] && direction.Better(Cell(x, y), best)) {
                    found = true;
                    best = Cell(x, y);
                    *r = {static_cast<double>(x), static_cast<double>(y), best};
                }
            }
        }
        return found ? 1 : 0;
    }
};

// Soft random texture: sums of a few random bumps, so that good areas have various shapes. No row
// padding, so that a read past the last pixel leaves the buffer (and a sanitizer build notices).
TestImage BumpyScene(int width, int height, unsigned seed)
{
    TestImage image(width, height, RIT_GRAY, 0);
    std::mt19937 rng(seed);
    std::vector<std::array<double, 4>> bumps(12);
    for (auto& b : bumps) {
        b = {rng() % width * 1.0, rng() % height * 1.0, 2.0 + rng() % 5, 40.0 + rng() % 120};
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double v = 20 + rng() % 6;
            for (const auto& b : bumps) {
                v += b[3] * std::exp(-((x - b[0]) * (x - b[0]) + (y - b[1]) * (y - b[1])) / (2 * b[2] * b[2]));
            }
            image.At(x, y) = static_cast<std::uint8_t>(std::min(255.0, v));
        }
    }
    return image;
}

void ExpectSameResults(const MatchResult* a, int na, const MatchResult* b, int nb)
{
    ASSERT_EQ(na, nb);
    for (int i = 0; i < na; ++i) {
        EXPECT_EQ(a[i].x, b[i].x) << "result " << i;
        EXPECT_EQ(a[i].y, b[i].y) << "result " << i;
        EXPECT_EQ(a[i].score, b[i].score) << "result " << i;
    }
}

// Where one best cell of 4, 5, -4 or -5 is asked for on the whole matrix, the search may bound every cell
// instead of flooding, or flood with the cells its first bounds leave open taken as passing: the cells it
// scores need not be the plain visit's (the searches asking for more results check those).
void ExpectThePlainVisitsCells(int method, int mode, int capacity, std::int64_t ours, std::int64_t plain)
{
    if (capacity > 1 || mode != 0 || (method != 4 && method != -4 && method != 5 && method != -5)) {
        EXPECT_EQ(ours, plain);
    }
}

// The coarse search at ratio 0.25 (steps sx, sy) with both thresholds t, at every vector level, against the
// plain visit: the same results and the same count of scored cells.
void ExpectEveryLevelAsThePlainVisit(const TestImage& image, const TestImage& templ, int method, int sx, int sy, float t,
                                     int capacity, const std::string& what, ZkImage mask = nullptr)
{
    std::vector<MatchResult> plain(static_cast<std::size_t>(capacity));
    std::int64_t plainCells = 0;
    const auto worst = static_cast<float>(tremova::WorstScore(method, templ.Width(), templ.Height()));
    const int m =
        PlainMatrixSearch<float>(image, templ, method, 0, sx, worst, t, t, plain.data(), capacity, sy, &plainCells, mask);
    for (tremova::VectorLevel level : Levels()) {
        const LevelCap cap(level);
        SCOPED_TRACE(what + " threshold " + std::to_string(t) + " capacity " + std::to_string(capacity) + " " + Name(level));
        std::vector<MatchResult> ours(static_cast<std::size_t>(capacity));
        std::int64_t ourCells = 0;
        const int n = tremova::MatchMatrixFloat(image.Rec(), templ.Rec(), mask, method, 0, 0.25f, t, t, ours.data(),
                                                capacity, &ourCells);
        ExpectSameResults(ours.data(), n, plain.data(), m);
        ExpectThePlainVisitsCells(method, 0, capacity, ourCells, plainCells);
    }
}

TEST(SearchReference, MatrixSearchMatchesThePlainVisit)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const TestImage image = BumpyScene(48, 36, seed);
        const TestImage templ = Crop(image, 5 + seed, 3 + seed, 9, 7);
        for (int method : {3, 4, -4, 5, -5, 2}) {
            const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
            const double planted = scorer.ScoreDouble(5 + seed, 3 + seed);
            const double far = scorer.ScoreDouble(30, 20);
            for (double f : {0.2, 0.5, 0.8}) {
                const double threshold = planted + (far - planted) * f;
                for (int mode : {0, 1, 2}) {
                    for (int capacity : {1, 6}) {
                        SCOPED_TRACE("seed " + std::to_string(seed) + " method " + std::to_string(method) + " mode " +
                                     std::to_string(mode) + " capacity " + std::to_string(capacity));
                        MatchResult ours[6] = {}, plain[6] = {};
                        int n = 0, m = 0;
                        std::int64_t ourCells = 0, plainCells = 0;  // the same cells reached, not only the same best
                        if (method == 2) {
                            const auto t = static_cast<std::uint32_t>(threshold);
                            n = tremova::MatchMatrixInt(image.Rec(), templ.Rec(), nullptr, 2, mode, 0.3f, t, t, ours,
                                                        capacity, &ourCells);
                            m = PlainMatrixSearch<std::uint32_t>(image, templ, 2, mode, 2, 9 * 7 * 255, t, t, plain,
                                                                 capacity, 0, &plainCells);
                        } else {
                            const auto t = static_cast<float>(threshold);
                            const auto worst = static_cast<float>(tremova::WorstScore(method, 9, 7));
                            n = tremova::MatchMatrixFloat(image.Rec(), templ.Rec(), nullptr, method, mode, 0.3f, t, t,
                                                          ours, capacity, &ourCells);
                            m = PlainMatrixSearch<float>(image, templ, method, mode, 2, worst, t, t, plain, capacity, 0,
                                                         &plainCells);
                        }
                        ExpectSameResults(ours, n, plain, m);
                        ExpectThePlainVisitsCells(method, mode, capacity, ourCells, plainCells);
                    }
                }
            }
        }
    }
}

TEST(SearchReference, CentreSearchesMatchThePlainDescent)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const TestImage image = BumpyScene(48, 36, seed + 10);
        const TestImage templ = Crop(image, 7 + seed, 4 + seed, 9, 7);
        TestImage sceneMask = RandomImage(48, 36, seed, 0, 3);  // about a quarter of the centres left out
        for (int method : {3, -4, 5, -5, 2}) {
            const double worst = static_cast<float>(tremova::WorstScore(method, 9, 7));
            const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
            const double planted = scorer.ScoreDouble(7 + seed, 4 + seed);
            const double far = scorer.ScoreDouble(30, 20);
            for (double f : {0.1, 0.4, 0.7}) {
                const double threshold = planted + (far - planted) * f;
                for (const TestImage* mask : {static_cast<const TestImage*>(nullptr),
                                              static_cast<const TestImage*>(&sceneMask)}) {
                    SCOPED_TRACE("seed " + std::to_string(seed) + " method " + std::to_string(method) +
                                 (mask ? " masked" : ""));
                    MatchResult ours{}, plain{};
                    int n = 0;
                    if (method == 2) {
                        n = tremova::MatchMaskedInt(image.Rec(), mask ? mask->Get() : nullptr, templ.Rec(), nullptr, 2,
                                                    0.5f, static_cast<std::uint32_t>(threshold), &ours);
                    } else {
                        n = tremova::MatchMaskedFloat(image.Rec(), mask ? mask->Get() : nullptr, templ.Rec(), nullptr,
                                                      method, 0.5f, static_cast<float>(threshold), &ours);
                    }
                    PlainCentreSearch plainMasked(image, mask, templ, method, worst);
                    const double t = method == 2 ? static_cast<double>(static_cast<std::uint32_t>(threshold))
                                                 : static_cast<float>(threshold);
                    const int m = plainMasked.Run(4, 3, 48 - 9 + 4, 36 - 7 + 3, 4, 3, true, t, &plain);
                    ExpectSameResults(&ours, n, &plain, m);  // integer and float cells hold the same values

                    PlainCentreSearch plainWindow(image, mask, templ, method, worst);
                    const int w = tremova::SearchBestMatch(image.Rec(), mask ? mask->Get() : nullptr, templ.Rec(),
                                                           nullptr, method, 2, 1, 30, 25, 5, 3, t, &ours);
                    const int v = plainWindow.Run(4, 3, 30, 25, 5, 3, true, t, &plain);
                    ExpectSameResults(&ours, w, &plain, v);
                }
            }
        }
    }
}

}  // namespace

// Cells may hold bounds of their scores while the search runs; the results must not tell. Bright
// scenes put the single-precision sums past 2^24, where bounds are intervals; thresholds every cell
// passes make the search settle the best cell among bounds alone; a flat scene gives every cell the
// same score, so the first one must win; binary images take the XOR count. On the stripes, hundreds of
// cells have row sums equal to the template's, as the plant does, and only the plant, met late, matches.
TEST(SearchReference, BoundedCellsChangeNoResult)
{
    const auto stripe = [](int y) { return 60 + 40 * (y % 4); };
    TestImage stripes(80, 48);
    for (int y = 0; y < stripes.Height(); ++y) {
        for (int x = 0; x < stripes.Width(); ++x) {
            stripes.At(x, y) = static_cast<std::uint8_t>(stripe(y));
        }
    }
    TestImage zigzag(16, 12);
    for (int y = 0; y < zigzag.Height(); ++y) {
        for (int x = 0; x < zigzag.Width(); ++x) {
            zigzag.At(x, y) = static_cast<std::uint8_t>(stripe(y) + (x % 2 ? 30 : -30));
        }
    }
    Plant(stripes, zigzag, 50, 32);
    struct Scene {
        const char* what;
        TestImage image;
        int tx, ty, tw, th;
    };
    std::vector<Scene> scenes;
    scenes.push_back({"bright", RandomImage(70, 50, 11, 190, 255), 9, 13, 24, 20});
    scenes.push_back({"bumpy", BumpyScene(64, 48, 5), 20, 9, 17, 15});
    scenes.push_back({"flat", RandomImage(40, 30, 3, 77, 77), 4, 4, 12, 9});
    // Templates of several 16-pixel blocks with wider last ones, where the cross-correlation's block
    // moments settle cells on both sides of the threshold (the coarse search takes them from 4096
    // pixels); the bright one's sums pass 2^24.
    scenes.push_back({"bright, blocks", RandomImage(90, 80, 12, 150, 255), 30, 25, 40, 36});
    scenes.push_back({"bumpy, blocks", BumpyScene(120, 100, 6), 41, 30, 70, 62});
    // Nearly flat: the cross-correlation's sums of most cells lie within the walk's rounding allowance of
    // each other, so the walk itself must settle many of them.
    scenes.push_back({"near flat, blocks", RandomImage(100, 90, 13, 198, 202), 20, 15, 64, 64});
    scenes.push_back({"stripes", stripes, 50, 32, 16, 12});
    TestImage binary = RandomImage(60, 44, 8, 0, 1, RIT_BIN);
    scenes.push_back({"binary", binary, 30, 11, 16, 13});
    for (const Scene& s : scenes) {
        const TestImage templ = Crop(s.image, s.tx, s.ty, s.tw, s.th);
        const bool bin = s.image.Rec().imageType == RIT_BIN;
        const std::vector<int> methods = bin ? std::vector<int>{1} : std::vector<int>{2, 3, 4, -4, 5, -5};
        for (int method : methods) {
            const MatchScorer scorer(s.image.Rec(), templ.Rec(), nullptr, method);
            const double planted = scorer.ScoreDouble(s.tx, s.ty);
            const double far = scorer.ScoreDouble(1, 2);
            const double worst = tremova::WorstScore(method, s.tw, s.th);
            const bool lower = tremova::LowerIsBetter(method);
            // Every cell passes the first; the others lie between the plant and a far cell.
            for (double threshold : {lower ? 2 * worst + 1 : -2.0, planted + (far - planted) * 0.3,
                                     planted + (far - planted) * 0.9}) {
                for (float ratio : {0.0f, 0.25f}) {
                    for (int capacity : {1, 6}) {
                        SCOPED_TRACE(std::string(s.what) + " method " + std::to_string(method) + " threshold " +
                                     std::to_string(threshold) + " ratio " + std::to_string(ratio) + " capacity " +
                                     std::to_string(capacity));
                        const bool counts = method == 1 || method == 2;  // the integer search
                        const int minStep = counts ? 2 : 1;
                        const int sx = tremova::StepFromProduct(static_cast<float>(s.tw) * ratio, minStep);
                        const int sy = tremova::StepFromProduct(static_cast<float>(s.th) * ratio, minStep);
                        MatchResult ours[6] = {}, plain[6] = {};
                        int n = 0, m = 0;
                        std::int64_t ourCells = 0, plainCells = 0;
                        if (counts) {
                            const auto t = static_cast<std::uint32_t>(std::min(threshold, 4e9));
                            const auto w = tremova::WorstScoreInt(method, s.tw, s.th);
                            n = tremova::MatchMatrixInt(s.image.Rec(), templ.Rec(), nullptr, method, 0, ratio, t, t,
                                                        ours, capacity, &ourCells);
                            m = PlainMatrixSearch<std::uint32_t>(s.image, templ, method, 0, sx, w, t, t, plain,
                                                                 capacity, sy, &plainCells);
                        } else {
                            const auto t = static_cast<float>(threshold);
                            const auto w = static_cast<float>(worst);
                            n = tremova::MatchMatrixFloat(s.image.Rec(), templ.Rec(), nullptr, method, 0, ratio, t, t,
                                                          ours, capacity, &ourCells);
                            m = PlainMatrixSearch<float>(s.image, templ, method, 0, sx, w, t, t, plain, capacity, sy,
                                                         &plainCells);
                        }
                        ExpectSameResults(ours, n, plain, m);
                        ExpectThePlainVisitsCells(method, 0, capacity, ourCells, plainCells);
                    }
                }
            }
        }
    }
}

// Floods of every shape against the plain visit, where the matrix rows hold more cells than one block
// of the float rows: wholly (every cell passes, up to the borders), partly with holes and tongues,
// bright enough that the float sums pass 2^24, with a template mask, and tall enough that the settling
// of the best match passes over rows whose bounds cannot matter; at every vector level.
// Small templates' cross-correlations settle the flood's cells by the windows' sums (method 4) or by their
// exact sums through the box rows (-4): over a scene whose sums pass 2^24 on its bright side, with
// thresholds from the scores' spread, so that cells crowd them in places.
TEST(SearchReference, CrossCorrelationFloodsSettledBySumsMatchThePlainVisit)
{
    // Bumps brightening to the right; and a nearly flat scene, whose scores all crowd the threshold.
    TestImage bumpy = BumpyScene(230, 64, 31);
    for (int y = 0; y < bumpy.Height(); ++y) {
        for (int x = 0; x < bumpy.Width(); ++x) {
            bumpy.At(x, y) = static_cast<std::uint8_t>(std::min(255, bumpy.At(x, y) + 140 * x / bumpy.Width()));
        }
    }
    for (const TestImage& image : {bumpy, RandomImage(200, 50, 3, 100, 103)}) {
        for (int method : {4, -4}) {
            const int side = 32;
            const TestImage templ = Crop(image, 120, std::min(20, image.Height() - side), side, side);
            const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
            std::vector<float> scores;
            for (int y = 0; y + side <= image.Height(); ++y) {
                for (int x = 0; x + side <= image.Width(); ++x) {
                    scores.push_back(scorer.ScoreFloat(x, y));
                }
            }
            std::sort(scores.begin(), scores.end());
            for (double share : {0.05, 0.5, 0.8, 0.97}) {
                const float t = scores[static_cast<std::size_t>(share * static_cast<double>(scores.size() - 1))];
                for (int capacity : {1, 8}) {
                    const int step = tremova::StepFromProduct(static_cast<float>(side) * 0.25f, 1);
                    ExpectEveryLevelAsThePlainVisit(image, templ, method, step, step, t, capacity,
                                                    "method " + std::to_string(method) + " share " + std::to_string(share));
                }
            }
        }
    }
}

TEST(SearchReference, FloodsReachThePlainVisitsCellsAtEveryLevel)
{
    struct Scene {
        const char* what;
        TestImage image;
        int tx, ty, tw, th;
        bool masked;
    };
    TestImage bright = BumpyScene(180, 44, 21);
    for (int y = 0; y < bright.Height(); ++y) {
        for (int x = 0; x < bright.Width(); ++x) {
            bright.At(x, y) = static_cast<std::uint8_t>(200 + bright.At(x, y) / 5);
        }
    }
    std::vector<Scene> scenes;
    scenes.push_back({"bumpy", BumpyScene(180, 44, 7), 60, 12, 12, 8, false});
    scenes.push_back({"bright", bright, 100, 9, 24, 16, false});
    scenes.push_back({"bumpy, masked", BumpyScene(176, 40, 9), 30, 20, 14, 9, true});
    scenes.push_back({"bumpy, tall", BumpyScene(72, 190, 13), 20, 96, 12, 8, false});
    // Rows of one cell, and rows of one word and a cell.
    scenes.push_back({"bumpy, one column", BumpyScene(12, 70, 15), 0, 30, 12, 8, false});
    scenes.push_back({"bumpy, a word and a cell", BumpyScene(76, 40, 19), 40, 14, 12, 8, false});
    for (const Scene& s : scenes) {
        const TestImage templ = Crop(s.image, s.tx, s.ty, s.tw, s.th);
        const TestImage mask = RandomImage(s.tw, s.th, 5, 0, 4);
        const ZkImage templMask = s.masked ? mask.Get() : nullptr;
        for (int method : {4, 5, -5, -4, 3, 2}) {
            const MatchScorer scorer(s.image.Rec(), templ.Rec(), templMask, method);
            const Direction direction(method);
            const double planted = scorer.ScoreDouble(s.tx, s.ty);
            const double far = scorer.ScoreDouble(s.image.Width() - s.tw, 0);
            double poorest = planted;  // every cell passes it
            for (int y = 0; y + s.th <= s.image.Height(); ++y) {
                for (int x = 0; x + s.tw <= s.image.Width(); ++x) {
                    const double v = scorer.ScoreDouble(x, y);
                    poorest = direction.Better(poorest, v) ? v : poorest;
                }
            }
            for (double threshold : {poorest, planted + (far - planted) * 0.15, planted + (far - planted) * 0.5,
                                     planted + (far - planted) * 0.85}) {
                for (float ratio : {0.25f, 0.5f}) {
                    for (int capacity : {1, 8}) {
                        const bool counts = method == 2;
                        const int sx = tremova::StepFromProduct(static_cast<float>(s.tw) * ratio, counts ? 2 : 1);
                        const int sy = tremova::StepFromProduct(static_cast<float>(s.th) * ratio, counts ? 2 : 1);
                        MatchResult plain[8] = {};
                        std::int64_t plainCells = 0;
                        const auto t = static_cast<float>(threshold);
                        const auto ti = counts ? static_cast<std::uint32_t>(threshold) : 0u;
                        const int m = counts ? PlainMatrixSearch<std::uint32_t>(
                                                   s.image, templ, method, 0, sx, tremova::WorstScoreInt(method, s.tw, s.th),
                                                   ti, ti, plain, capacity, sy, &plainCells, templMask)
                                             : PlainMatrixSearch<float>(
                                                   s.image, templ, method, 0, sx,
                                                   static_cast<float>(tremova::WorstScore(method, s.tw, s.th)), t, t,
                                                   plain, capacity, sy, &plainCells, templMask);
                        for (tremova::VectorLevel level : Levels()) {
                            const LevelCap cap(level);
                            SCOPED_TRACE(std::string(s.what) + " method " + std::to_string(method) + " threshold " +
                                         std::to_string(threshold) + " ratio " + std::to_string(ratio) +
                                         " capacity " + std::to_string(capacity) + " " + Name(level));
                            MatchResult ours[8] = {};
                            std::int64_t ourCells = 0;
                            const int n = counts ? tremova::MatchMatrixInt(s.image.Rec(), templ.Rec(), templMask, method, 0,
                                                                           ratio, ti, ti, ours, capacity, &ourCells)
                                                 : tremova::MatchMatrixFloat(s.image.Rec(), templ.Rec(), templMask, method,
                                                                             0, ratio, t, t, ours, capacity, &ourCells);
                            ExpectSameResults(ours, n, plain, m);
                            ExpectThePlainVisitsCells(method, 0, capacity, ourCells, plainCells);
                        }
                    }
                }
            }
        }
    }
}

// A smooth scene getting brighter along a diagonal, as photographs do: -4's scores crowd near 1, so at a
// grid cell's own score the good area is wide (rows of more than four vectors) and its edges move by a cell
// or a few each row, across the matrix's 64-cell words. The cells the flood evaluates just past what the
// row below needs, held back until the visit asks for them, must leave its cells and results those of the
// plain visit, at every level; so must 5's and -5's, which take such cells where the processor's chunks
// take them for little (only on rows below of many cells, so their floods take both kinds of row).
TEST(SearchReference, FloodsWithMovingEdgesMatchThePlainVisit)
{
    TestImage image(280, 90, RIT_GRAY, 0);
    std::mt19937 rng(29);
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const double v = 40 + 0.5 * x + 0.8 * y + 30 * std::sin(x / 11.0 - y / 4.0) + rng() % 7;
            image.At(x, y) = static_cast<std::uint8_t>(std::min(255.0, v));
        }
    }
    struct Case {
        int tx, ty, tw, th;
    };
    for (int method : {-4, 5, -5}) {
        for (const Case& c : {Case{70, 30, 20, 14}, Case{130, 20, 12, 24}}) {
            const TestImage templ = Crop(image, c.tx, c.ty, c.tw, c.th);
            const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
            const int sx = tremova::StepFromProduct(static_cast<float>(c.tw) * 0.25f, 1);
            const int sy = tremova::StepFromProduct(static_cast<float>(c.th) * 0.25f, 1);
            const float corner = scorer.ScoreFloat(c.tx / sx * sx, c.ty / sy * sy);
            const float far = scorer.ScoreFloat(0, image.Height() - c.th);
            for (const float t : {corner, scorer.ScoreFloat(c.tx + 1, c.ty + 1), corner + (far - corner) * 0.3f}) {
                for (int capacity : {1, 6}) {
                    ExpectEveryLevelAsThePlainVisit(image, templ, method, sx, sy, t, capacity,
                                                    "method " + std::to_string(method) + ", template " +
                                                        std::to_string(c.tw) + " x " + std::to_string(c.th));
                }
            }
        }
    }
}

// Smooth noise at three scales (random grids of 64, 16 and 4 pixels, interpolated) over a slight gradient, as
// photographs look to a 128-pixel template.
TestImage PhotoLikeScene(int width, int height)
{
    std::mt19937 rng(43);
    std::vector<double> v(static_cast<std::size_t>(width) * height, 0.0);
    for (const int cell : {64, 16, 4}) {
        const int gw = width / cell + 2;
        const int gh = height / cell + 2;
        std::vector<double> grid(static_cast<std::size_t>(gw) * gh);
        for (double& g : grid) {
            g = (rng() % 1000) / 1000.0;
        }
        const double amplitude = cell == 64 ? 120 : (cell == 16 ? 40 : 12);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int ix = x / cell;
                const int iy = y / cell;
                const double fx = static_cast<double>(x) / cell - ix;
                const double fy = static_cast<double>(y) / cell - iy;
                const auto at = [&](int gx, int gy) { return grid[static_cast<std::size_t>(gy) * gw + gx]; };
                const double top = at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx;
                const double bottom = at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx;
                v[static_cast<std::size_t>(y) * width + x] += amplitude * (top * (1 - fy) + bottom * fy);
            }
        }
    }
    TestImage image(width, height, RIT_GRAY, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.At(x, y) = static_cast<std::uint8_t>(std::min(255.0, 20 + v[static_cast<std::size_t>(y) * width + x] + 0.1 * x));
        }
    }
    return image;
}

// A 128-pixel template cut from a photograph-like scene, which then brightens by 3; at the grid corner's
// score the exact sums settle too
// few of the flood's cells to pay alone, so they stay on without the band bounds, and hundreds of the cells
// evaluated just past what the row below needs (or on the row after it) wait there holding bounds until
// the visit asks for them. The cells and results must still be the plain visit's, at every level.
TEST(SearchReference, LargeCrossCorrelationFloodsBoundByExactSumsMatchThePlainVisit)
{
    const int tx = 100;
    const int ty = 50;
    TestImage image = PhotoLikeScene(360, 260);
    const TestImage templ = Crop(image, tx, ty, 128, 128);
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            image.At(x, y) = static_cast<std::uint8_t>(std::min(255, image.At(x, y) + 3));
        }
    }
    const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, -4);
    const int step = tremova::StepFromProduct(128 * 0.25f, 1);
    const float corner = scorer.ScoreFloat(tx / step * step, ty / step * step);
    for (int capacity : {1, 6}) {
        ExpectEveryLevelAsThePlainVisit(image, templ, -4, step, step, corner, capacity, "photo-like, 128 x 128");
    }
}

// Coarse grids over images whose grid rows take their sums in one pass down each 64-byte block (a 32-pixel
// template's rows taking half the first-level cache or more, from 768 pixels wide): the cells and results
// must be the plain visit's, at every level.
TEST(SearchReference, WideCoarseGridsMatchThePlainVisit)
{
    struct Scene {
        const char* what;
        int width, height, tx, ty;
    };
    for (const Scene& s : {Scene{"768 wide", 768, 90, 301, 37}, Scene{"1024 wide", 1024, 70, 650, 21}}) {
        TestImage image = PhotoLikeScene(s.width, s.height);
        const TestImage templ = Crop(image, s.tx, s.ty, 32, 32);
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < image.Width(); ++x) {
                image.At(x, y) = static_cast<std::uint8_t>(std::min(255, image.At(x, y) + 3));
            }
        }
        const int step = tremova::StepFromProduct(32 * 0.25f, 1);
        for (int method : {5, -5, -4}) {
            const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
            const float corner = scorer.ScoreFloat(s.tx / step * step, s.ty / step * step);
            for (int capacity : {1, 6}) {
                ExpectEveryLevelAsThePlainVisit(image, templ, method, step, step, corner, capacity,
                                                std::string(s.what) + " method " + std::to_string(method));
            }
        }
    }
}

// -4 with templates past 32 x 32 pixels evaluates every other row below together with the row above while the
// exact sums bound: the cells it reaches and its results must be the plain visit's, at every level.
TEST(SearchReference, CrossFloodsPairingRowsMatchThePlainVisit)
{
    const TestImage image = SmoothScene(260, 190, 25, 4, 15, 235);
    for (int side : {33, 48}) {
        const int tx = 101, ty = 67;
        const TestImage templ = Crop(image, tx, ty, side, side);
        const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, -4);
        const int step = tremova::StepFromProduct(static_cast<float>(side) * 0.25f, 1);
        const float corner = scorer.ScoreFloat(tx / step * step, ty / step * step);
        for (int capacity : {1, 6}) {
            ExpectEveryLevelAsThePlainVisit(image, templ, -4, step, step, corner, capacity,
                                            "smooth, " + std::to_string(side) + " x " + std::to_string(side));
        }
    }
}

// Thresholds at cells' own scores, as a set-up tunes them (the grid cell above and left of the plant,
// neighbours of the plant): the cells there straddle the threshold in every bound, so the covariance
// scores' closer run-by-run bounds and the scores settle them; at every vector level.
TEST(SearchReference, ThresholdsAtACellsScoreMatchThePlainVisit)
{
    struct Scene {
        const char* what;
        TestImage image;
        int tx, ty, side;
    };
    std::vector<Scene> scenes;
    scenes.push_back({"bumpy 32", BumpyScene(150, 90, 17), 61, 37, 32});
    scenes.push_back({"random 48", RandomImage(120, 80, 23), 50, 20, 48});
    for (const Scene& s : scenes) {
        const TestImage templ = Crop(s.image, s.tx, s.ty, s.side, s.side);
        for (int method : {5, -5}) {
            const MatchScorer scorer(s.image.Rec(), templ.Rec(), nullptr, method);
            const int step = tremova::StepFromProduct(static_cast<float>(s.side) * 0.25f, 1);
            const float corner = scorer.ScoreFloat(s.tx / step * step, s.ty / step * step);
            for (float t : {corner, scorer.ScoreFloat(s.tx + 1, s.ty), scorer.ScoreFloat(s.tx + 2, s.ty + 1)}) {
                for (int capacity : {1, 6}) {
                    ExpectEveryLevelAsThePlainVisit(s.image, templ, method, step, step, t, capacity,
                                                    std::string(s.what) + " method " + std::to_string(method));
                }
            }
        }
    }
}

// Floods over most of a photograph-like scene, large enough for method 4's flood to settle whole tiles of 8 x 8
// cells by the moment planes' extremes: matrices whose right and bottom edges cut tiles, floods that enter tiles
// in part and leave open the tiles along their edges, thresholds at a cell's score, sums past 2^24, one result
// (the tiles' cells that may beat the best get their own bounds back) and many, and masks that keep every pixel
// (the tiles stay on) or leave some out (the moments, and with them the tiles, are off).
TEST(SearchReference, CrossCorrelationFloodsSettledByTilesMatchThePlainVisit)
{
    struct Scene {
        const char* what;
        int width, height, tx, ty, tw, th;
        bool every;  // every case, or those that reach the tiles' own paths (the larger template's cells are dear)
    };
    for (const Scene& s : {Scene{"64 x 64", 301, 245, 150, 90, 64, 64, true}, Scene{"128 x 96", 285, 247, 60, 110, 128, 96, false}}) {
        const TestImage image = PhotoLikeScene(s.width, s.height);
        const TestImage templ = Crop(image, s.tx, s.ty, s.tw, s.th);
        const TestImage whole = Filled(s.tw, s.th, 255);
        TestImage holes = whole;
        holes.At(s.tw / 2, s.th / 3) = 0;
        const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, 4);
        const int sx = tremova::StepFromProduct(static_cast<float>(s.tw) * 0.25f, 1);
        const int sy = tremova::StepFromProduct(static_cast<float>(s.th) * 0.25f, 1);
        std::vector<float> scores;
        for (int y = 0; y + s.th <= image.Height(); y += 3) {
            for (int x = 0; x + s.tw <= image.Width(); x += 3) {
                scores.push_back(scorer.ScoreFloat(x, y));
            }
        }
        std::sort(scores.begin(), scores.end());
        struct Case {
            const char* what;
            float threshold;
            int capacity;
            const TestImage* mask;
            bool tiles;  // the tiles settle cells of this case's flood
        };
        const Case cases[] = {
            {"a fifth below", scores[scores.size() / 5], 1, nullptr, true},
            {"half below", scores[scores.size() / 2], 6, nullptr, true},
            {"the grid corner's score", scorer.ScoreFloat(s.tx / sx * sx, s.ty / sy * sy), 1, nullptr, false},
            {"a third below, whole mask", scores[scores.size() / 3], 1, &whole, true},
            {"a third below, mask with a hole", scores[scores.size() / 3], 1, &holes, false},
        };
        for (const Case& c : cases) {
            if (!s.every && !c.tiles) {
                continue;
            }
            ExpectEveryLevelAsThePlainVisit(image, templ, 4, sx, sy, c.threshold, c.capacity,
                                            std::string(s.what) + ", " + c.what, c.mask ? &c.mask->Rec() : nullptr);
        }
    }
}

// Scenes where -4's flood, taking the cells its exact sums leave open as passing, reaches its best cell only
// through such cells that fail: the search is made again with their scores, as the plain visit finds it.
TEST(SearchReference, BestCellsReachedOnlyThroughOpenCellsThatFailMatchThePlainVisit)
{
    struct Case {
        unsigned seed;
        int radius, lo;
        double share;
    };
    for (const Case c : {Case{29, 6, 40, 0.95}, Case{47, 3, 0, 0.9}}) {
        const TestImage image = SmoothScene(96, 64, c.seed, c.radius, c.lo, 255);
        const TestImage templ = Crop(image, 10 + static_cast<int>(c.seed % 30), 5 + static_cast<int>(c.seed % 20), 32, 32);
        const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, -4);
        std::vector<float> scores;
        for (int y = 0; y + 32 <= 64; y += 3) {
            for (int x = 0; x + 32 <= 96; x += 3) {
                scores.push_back(scorer.Score<float>(x, y));
            }
        }
        std::sort(scores.begin(), scores.end());
        const float t = scores[static_cast<std::size_t>(c.share * static_cast<double>(scores.size() - 1))];
        ExpectEveryLevelAsThePlainVisit(image, templ, -4, 8, 8, t, 1, "seed " + std::to_string(c.seed));
    }
}

// Random scenes whose coarse grid passes densely, with the template's own cell (the best of all) in a small
// patch of passing cells that no chain from the grid reaches: the search that bounds every cell finds that
// cell first, then makes the flood's search, as the plain visit finds its best.
TEST(SearchReference, BestCellsOfAllThatNoFloodReachesGiveTheFloodsBest)
{
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const TestImage image = RandomImage(96, 64, seed);
        const TestImage templ = Crop(image, 45, 37, 16, 16);
        for (int method : {-5, -4, 5}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " method " + std::to_string(method));
            const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
            std::vector<float> scores;
            for (int y = 0; y + 16 <= 64; y += 4) {
                for (int x = 0; x + 16 <= 96; x += 4) {
                    scores.push_back(scorer.Score<float>(x, y));
                }
            }
            std::sort(scores.begin(), scores.end());
            const float t = scores[scores.size() * 3 / 4];  // a quarter of the grid passes
            MatchResult plain{};
            const auto worst = static_cast<float>(tremova::WorstScore(method, 16, 16));
            ASSERT_EQ(PlainMatrixSearch<float>(image, templ, method, 0, 4, worst, t, t, &plain, 1, 4), 1);
            ASSERT_FALSE(plain.x == 45 && plain.y == 37);  // the flood's best is another cell
            ExpectEveryLevelAsThePlainVisit(image, templ, method, 4, 4, t, 1, "seed " + std::to_string(seed));
        }
    }
}
