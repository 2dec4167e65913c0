// The scorers against a double-precision reference and against a literal single-precision pixel walk.
#include "MatchScorer.h"
#include "TestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace tremova_test;
using tremova::MatchScorer;

namespace {

// Holds references to the image, template and mask, so a Window must not outlive the images it was
// built from; x and y place the template's top-left pixel on the image.
struct Window {
    const TestImage& image;
    const TestImage& templ;
    const TestImage* mask;
    int x;
    int y;

    // Visits template pixels row by row, left to right, skipping those whose mask byte is zero,
    // and passes each template value and the image value under it to f. This order is the walk
    // order the literal float sums follow, so changing it changes their rounding.
    template <typename F> void Walk(F f) const
    {
        for (int r = 0; r < templ.Height(); ++r) {
            for (int c = 0; c < templ.Width(); ++c) {
                if (!mask || mask->At(c, r)) {
                    f(static_cast<int>(templ.At(c, r)), static_cast<int>(image.At(x + c, y + r)));
                }
            }
        }
    }
};

// Sums in double, where every integer sum here stays exact, then derives each method's score; the
// means come from a first walk and the centred sums from a second, so covariance is not taken as a
// difference of large sums.
double ReferenceScore(int method, const Window& w)
{
    double n = 0, st = 0, si = 0, sx = 0, sd = 0, sdd = 0, stt = 0, sii = 0, sti = 0;
    w.Walk([&](int t, int i) {
        n += 1, st += t, si += i, sx += t ^ i, sd += std::abs(t - i), sdd += (t - i) * (t - i);
        stt += t * t, sii += i * i, sti += t * i;
    });
    const double mt = st / n, mi = si / n;
    double cov = 0, vt = 0, vi = 0;
    w.Walk([&](int t, int i) { cov += (t - mt) * (i - mi), vt += (t - mt) * (t - mt), vi += (i - mi) * (i - mi); });
    const double root = std::sqrt(sii * stt);
    // Methods 3 and -3 share sdd, and -3 and -4 share the root; 1 gives the XOR sum, 2 the
    // absolute differences. When the root or spread is near zero, -3 and -4 give -1 and -5 gives
    // 0, which DegenerateWindows expects.
    switch (method) {
    case 1: return sx;
    case 2: return sd;
    case 3: return sdd;
    case -3: return root <= 1e-9 ? -1.0 : sdd / root;
    case 4: return sti;
    case -4: return root <= 1e-11 ? -1.0 : sti / root;
    case 5: return cov;
    case -5: return std::sqrt(vt * vi) <= 1e-9 ? 0.0 : cov / std::sqrt(vt * vi);
    default: return 0.0;
    }
}

// The sums exactly as defined: single precision, one rounded addition per pixel in walk order.
float LiteralFloatScore(int method, const Window& w)
{
    // Each product and square is formed exactly in int (at most 255 * 255) before conversion, so
    // only the additions round, one per pixel.
    float n = 0, st = 0, si = 0, ssd = 0, stt = 0, sii = 0, sti = 0;
    w.Walk([&](int t, int i) {
        n += 1, st += static_cast<float>(t), si += static_cast<float>(i);
        ssd += static_cast<float>((t - i) * (t - i)), stt += static_cast<float>(t * t);
        sii += static_cast<float>(i * i), sti += static_cast<float>(t * i);
    });
    // The means come from the rounded float sums, and the centred terms are summed in float in the
    // same walk order, so the centred differences carry that rounding too.
    const float mt = st / n, mi = si / n;
    float de = 0, dd = 0, ee = 0;
    w.Walk([&](int t, int i) {
        const float d = static_cast<float>(i) - mi, e = static_cast<float>(t) - mt;
        de += d * e, dd += d * d, ee += e * e;
    });
    // Only methods 3, 4, -4, 5 and -5 are defined here; any other returns 0, so callers must keep
    // to that set.
    switch (method) {
    case 3: return ssd;
    case 4: return sti;
    case -4: {
        const float root = std::sqrt(sii * stt);
        return root <= 1e-11 ? -1.0f : sti / root;
    }
    case 5: return de;
    case -5: {
        const float root = std::sqrt(dd * ee);
        return root <= 1e-9 ? 0.0f : de / root;
    }
    default: return 0.0f;
    }
}

// Scale of the rounding error a float score of this window may carry.
double Tolerance(int method, const Window& w, double reference)
{
    // Normalised scores lie near -1 .. 1, so a fixed absolute tolerance suffices.
    if (method < 0) {
        return 2e-4;
    }
    // Covariance can be near zero while its terms are large, so its tolerance scales with the
    // product of the spreads rather than with the reference.
    if (method == 5) {
        double vt = 0, vi = 0, st = 0, si = 0, n = 0;
        w.Walk([&](int t, int i) { st += t, si += i, n += 1; });
        w.Walk([&](int t, int i) { vt += (t - st / n) * (t - st / n), vi += (i - si / n) * (i - si / n); });
        return 2e-4 * std::sqrt(vt * vi) + 1e-3;
    }
    // Relative tolerance for raw sums; the 1e-6 term keeps a zero reference from demanding an
    // exact zero.
    return 2e-4 * std::abs(reference) + 1e-6;
}

// The image is 90 x 80 and each template 70 x 70, so windows may start at x 0 .. 20 and y 0 .. 10.
class MatchScorerWindows : public ::testing::Test {
protected:
    // 70 x 70 so that squared differences and products pass 2^24, where float sums start rounding;
    // the near copy keeps some sums below it, where the scorers may sum in integers.
    TestImage image = RandomImage(90, 80, 11);
    TestImage templ = RandomImage(70, 70, 12);
    // Cut at 9, 5, so the window at that position nearly matches it.
    TestImage nearCopy = NearCopy(image, 9, 5);
    // Mask bytes of 0 or 1, so about half the pixels take part.
    TestImage halfMask = RandomImage(70, 70, 13, 0, 1);
    TestImage sparseMask = SparseMask();

    // Adds 0, 1 or 2 by (x * y) % 3, clamped at 255, so the copy differs slightly from its source.
    static TestImage NearCopy(const TestImage& image, int x0, int y0)
    {
        TestImage copy = Crop(image, x0, y0, 70, 70);
        for (int y = 0; y < 70; ++y) {
            for (int x = 0; x < 70; ++x) {
                copy.At(x, y) = static_cast<std::uint8_t>(std::min(255, copy.At(x, y) + (x * y) % 3));
            }
        }
        return copy;
    }
    static TestImage SparseMask()
    {
        TestImage mask(70, 70);
        for (int k = 0; k < 10; ++k) {
            mask.At(7 * k, (13 * k) % 70) = 0xFF;  // 10 of 4900 pixels take part, any non-zero byte counts
        }
        return mask;
    }

    // Calls f on 24 windows: two templates, three masks (none, half, sparse) and four positions,
    // with 20, 10 the bottom-right window.
    template <typename F> void ForEachWindow(F f)
    {
        const TestImage* masks[] = {nullptr, &halfMask, &sparseMask};
        const TestImage* templates[] = {&templ, &nearCopy};
        const int positions[][2] = {{0, 0}, {9, 5}, {20, 10}, {3, 7}};
        for (const TestImage* t : templates) {
            for (const TestImage* m : masks) {
                for (const auto& p : positions) {
                    f(Window{image, *t, m, p[0], p[1]});
                }
            }
        }
    }
};

TEST_F(MatchScorerWindows, AgreesWithDoubleReference)
{
    // Only method 1 scores the binarised images; every other method uses the raw ones.
    const TestImage binImage = Binarise(image, 127);
    const TestImage binTempl = Binarise(templ, 127);
    for (int method : {1, 2, 3, -3, 4, -4, 5, -5}) {
        ForEachWindow([&](const Window& w) {
            const bool bin = method == 1;
            const Window used{bin ? binImage : w.image, bin ? binTempl : w.templ, w.mask, w.x, w.y};
            const MatchScorer scorer(used.image.Rec(), used.templ.Rec(), w.mask ? w.mask->Get() : nullptr, method);
            const double reference = ReferenceScore(method, used);
            SCOPED_TRACE("method " + std::to_string(method) + " at " + std::to_string(w.x) + "," +
                         std::to_string(w.y) + (w.mask ? " masked" : ""));
            EXPECT_NEAR(scorer.ScoreDouble(w.x, w.y), reference, Tolerance(method, used, reference));
            // The two integer methods must give the exact sum through ScoreInt, not just a near
            // one.
            if (method == 1 || method == 2) {
                EXPECT_EQ(static_cast<double>(scorer.ScoreInt(w.x, w.y)), reference);
            }
        });
    }
}

TEST_F(MatchScorerWindows, FloatSumsMatchTheLiteralPixelWalkBitForBit)
{
    // Only the methods LiteralFloatScore defines; the float comparison is exact.
    for (int method : {3, 4, -4, 5, -5}) {
        ForEachWindow([&](const Window& w) {
            const MatchScorer scorer(w.image.Rec(), w.templ.Rec(), w.mask ? w.mask->Get() : nullptr, method);
            SCOPED_TRACE("method " + std::to_string(method) + " at " + std::to_string(w.x) + "," +
                         std::to_string(w.y) + (w.mask ? " masked" : ""));
            EXPECT_EQ(scorer.ScoreFloat(w.x, w.y), LiteralFloatScore(method, w));
        });
    }
}

TEST_F(MatchScorerWindows, ScoringManyWindowsAtOnceGivesEachWindowsOwnScore)
{
    // Row-group positions keep x in 0 .. 20 and y in 0 .. 10; for k = 3 this gives 0, 4.
    std::vector<MatchScorer::Position> positions;
    for (int k = 0; k < 11; ++k) {  // one full group of lanes and a partial one
        positions.push_back({(7 * k) % 21, (5 * k) % 11});
    }
    for (int k = 0; k < 9; ++k) {  // neighbours along a row, which are read together
        positions.push_back({3 + k, 4});
    }
    for (int method : {2, 3, -3, 4, -4, 5, -5}) {
        for (const TestImage* t : {&templ, &nearCopy}) {
            for (const TestImage* m : {static_cast<const TestImage*>(nullptr), static_cast<const TestImage*>(&sparseMask)}) {
                const MatchScorer scorer(image.Rec(), t->Rec(), m ? m->Get() : nullptr, method);
                // All eleven, one group of eight, a pair, and the nine row neighbours 3 .. 11 on
                // row 4.
                for (const auto& range : {std::make_pair(0, 11), std::make_pair(0, 8), std::make_pair(0, 2),
                                          std::make_pair(11, 9)}) {
                    const MatchScorer::Position* first = positions.data() + range.first;
                    const int n = range.second;
                    std::vector<float> many(n);
                    std::vector<double> manyDouble(n);
                    // The float and double outputs are separate overloads, and each lane must
                    // match the window's own single score exactly.
                    scorer.ScoreMany(first, n, many.data());
                    scorer.ScoreMany(first, n, manyDouble.data());
                    for (int k = 0; k < n; ++k) {
                        EXPECT_EQ(many[k], scorer.ScoreFloat(first[k].x, first[k].y)) << method << " lane " << k;
                        EXPECT_EQ(manyDouble[k], scorer.ScoreDouble(first[k].x, first[k].y));
                    }
                }
            }
        }
    }
}

// -4's window scored alone, its two walks passing 2^24 early, late or never, through templates on both sides
// of the size from which they walk by binades, masked too: the literal walk's float, and ScoreMany's, with
// and (past 2^24) without the exact sums tried first.
TEST(MatchScorer, LoneCrossWindowsGiveTheLiteralWalk)
{
    struct Case {
        const char* what;
        int side;
        int imageLow, imageHigh, templLow, templHigh;
        bool masked;
    };
    const Case cases[] = {
        {"32 x 32, bright: both past 2^24 a third of the way", 32, 200, 255, 200, 255, false},
        {"33 x 33, bright image: the squares pass 2^24 first", 33, 200, 255, 90, 160, false},
        {"64 x 64, dark image: the squares stay exact", 64, 0, 60, 180, 255, false},
        {"64 x 64, half masked", 64, 0, 255, 0, 255, true},
        {"100 x 100, products past 2^24 early", 100, 120, 255, 120, 255, false},
        {"128 x 128, dark: both stay below 2^24", 128, 0, 15, 0, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Image sides side + 9 by side + 5, so 9, 5 is the bottom-right window.
        const TestImage image = RandomImage(c.side + 9, c.side + 5, 31, c.imageLow, c.imageHigh);
        const TestImage templ = RandomImage(c.side, c.side, 32, c.templLow, c.templHigh);
        const TestImage mask = RandomImage(c.side, c.side, 33, 0, 1);
        const TestImage* m = c.masked ? &mask : nullptr;
        const MatchScorer scorer(image.Rec(), templ.Rec(), m ? m->Get() : nullptr, -4);
        for (const MatchScorer::Position& p : {MatchScorer::Position{0, 0}, {9, 5}, {4, 2}}) {
            const float literal = LiteralFloatScore(-4, Window{image, templ, m, p.x, p.y});
            float many = 0.0f;
            scorer.ScoreMany(&p, 1, &many);
            EXPECT_EQ(scorer.ScoreFloat(p.x, p.y), literal) << p.x << "," << p.y;
            EXPECT_EQ(many, literal) << p.x << "," << p.y;
            // Exact integer sums in long long, to tell whether either float walk passes 2^24,
            // where consecutive integers stop being representable.
            long long products = 0;
            long long squares = 0;
            Window{image, templ, m, p.x, p.y}.Walk([&](int t, int i) { products += t * i, squares += i * i; });
            // Past 2^24 the exact sums cannot stand in for the walk, so the walk that skips them
            // must match the literal one by itself.
            if (products >= (1 << 24) || squares >= (1 << 24)) {
                float walked = 0.0f;
                scorer.ScoreManyPastExact(&p, 1, &walked);
                EXPECT_EQ(walked, literal) << p.x << "," << p.y;
            }
        }
    }
}

TEST(MatchScorer, SquaredDifferencesRoundEachAddition)
{
    // Each of the 10000 pixels adds 255^2 = 65025, for an exact 650250000; once the float sum
    // passes 2^24 the additions round, ending at the value below.
    const TestImage zeros(100, 100);
    TestImage full(100, 100);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            full.At(x, y) = 255;
        }
    }
    const MatchScorer scorer(full.Rec(), zeros.Rec(), nullptr, 3);
    EXPECT_EQ(scorer.ScoreFloat(0, 0), 650240320.0f);  // not the exact 650250000
    // The single-match entry point gives the same rounded sum, widened to double.
    EXPECT_EQ(zkMatchSingle(full.Get(), 50, 50, zeros.Get(), nullptr, 3), 650240320.0);
}

// Template and image share a size, so 0, 0 is the only window and the guards for zero sums and
// zero spreads decide the score.
TEST(MatchScorer, DegenerateWindows)
{
    const TestImage window = RandomImage(12, 9, 5);
    const TestImage zeros(12, 9);
    // Every pixel 77, so its spread is zero.
    TestImage flat(12, 9);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 12; ++x) {
            flat.At(x, y) = 77;
        }
    }
    // Image and template are references, so the cases may share the images declared above.
    struct Case {
        const char* what;
        const TestImage& image;
        const TestImage& templ;
        int method;
        double expected;
        double tolerance;
    } cases[] = {
        {"identical, absolute differences", window, window, 2, 0.0, 0.0},
        {"identical, squared differences", window, window, 3, 0.0, 0.0},
        {"identical, normalised cross", window, window, -4, 1.0, 1e-6},
        {"identical, correlation", window, window, -5, 1.0, 1e-6},
        {"identical zeros, normalised cross", zeros, zeros, -4, -1.0, 0.0},
        {"zero template, normalised cross", window, zeros, -4, -1.0, 0.0},
        {"zero window, normalised squared differences", zeros, window, -3, -1.0, 0.0},
        {"flat window, correlation", flat, window, -5, 0.0, 0.0},
        {"flat template, covariance", window, flat, 5, 0.0, 1e-3},
    };
    for (const Case& c : cases) {
        const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), nullptr, c.method);
        // Covariance against a flat template is zero in exact arithmetic; the 1e-3 tolerance
        // allows its float rounding.
        EXPECT_NEAR(scorer.ScoreDouble(0, 0), c.expected, c.tolerance) << c.what;
    }
}

}  // namespace
